/*
 * Reads an environment variable as UTF-8 text. On Windows it uses the wide-character API and
 * converts the result, refusing invalid characters. Elsewhere it keeps the raw bytes only when
 * they are valid UTF-8.
 */
#include "platform/environment.hpp"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <vector>
#else
#include <cstdlib>

#include "platform/unicode_text.hpp"
#endif

namespace quorvane::platform {

#ifdef _WIN32

std::optional<std::string> environment_text(const char* name) {
  std::wstring wide_name;
  for (const char* c = name; *c; ++c) wide_name += static_cast<wchar_t>(*c);  // names are ASCII
  // With no buffer, the call returns the size needed, terminator included.
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> value(size);
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  // A length not below size means the value grew between the two calls; it is given up, not read
  // again.
  if (length >= size) return std::nullopt;
  if (length == 0) return std::string();
  // Lone surrogates are not Unicode: the conversion refuses them.
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), static_cast<int>(length),
                                        nullptr, 0, nullptr, nullptr);
  // The first conversion only counts bytes; a count of zero or less is a refusal, so no partial
  // text is returned.
  if (bytes <= 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), static_cast<int>(length), text.data(),
                      bytes, nullptr, nullptr);
  return text;
}

#else

std::optional<std::string> environment_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

#endif

}  // namespace quorvane::platform
