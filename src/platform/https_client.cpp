#include "platform/https_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/ascii.hpp"
#include "platform/log.hpp"
#include "platform/unicode_text.hpp"

namespace quorvane::platform {

namespace {

constexpr long kMaxRedirects = 10;

bool is_error_status(long status) {
  return status >= 400 && status <= 599;
}

struct Transfer {
  CURL* easy = nullptr;
  bool status_only = false;
  std::string body;
  std::size_t limit = 0;
  bool too_long = false;
  bool in_head = false;        // a head's status line came, its empty line has not yet
  bool head_ended = false;     // some head reached its empty line
  bool address_given = false;  // the head being read names a place to go
  bool head_done = false;      // a status-only transfer stopped at its final head
};

// Stops the transfer as soon as an error status is known or the body outgrows its limit, so
// that a hostile server can make us hold no more than the limit.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (is_error_status(status)) return bytes == 0 ? 1 : 0;
  if (transfer.status_only) {
    // curl hands on only the final reply's body, whatever we made of its head.
    transfer.head_done = true;
    return bytes == 0 ? 1 : 0;
  }
  if (bytes > transfer.limit - transfer.body.size()) {
    transfer.too_long = true;
    return bytes == 0 ? 1 : 0;
  }
  transfer.body.append(data, bytes);
  return bytes;
}

// The white space that curl trims from a header's value.
bool is_header_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A "Location:" line with something in it besides white space: curl goes there.
bool names_an_address(std::string_view line) {
  constexpr std::string_view kLocationName = "location:";
  if (!starts_with_ascii_lower(line, kLocationName)) return false;
  return std::any_of(line.begin() + kLocationName.size(), line.end(),
                     [](char c) { return !is_header_space(c); });
}

// curl's own rule for the options set here: it reads on past the interim heads (1xx, but for 101,
// after which all is body) and follows every 3xx that names an address.
bool another_head_follows(long status, bool address_given) {
  if (status >= 100 && status <= 199) return status != 101;
  return status >= 300 && status <= 399 && address_given;
}

// Keeps track of the heads, so that one cut off before its empty line is not taken for a reply.
// A status-only transfer stops at the empty line of its final head.
std::size_t on_head_line(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  if (line != "\r\n" && line != "\n") {
    if (starts_with_ascii_lower(line, "http/")) {
      transfer.in_head = true;
      transfer.address_given = false;
    } else if (names_an_address(line)) {
      transfer.address_given = true;
    }
    return bytes;
  }
  if (!transfer.in_head) return bytes;  // the end of a trailer
  transfer.in_head = false;
  transfer.head_ended = true;
  if (!transfer.status_only) return bytes;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (another_head_follows(status, transfer.address_given)) return bytes;
  transfer.head_done = true;
  return 0;
}

std::string too_long_description(std::size_t limit) {
  return "réponse trop longue (plus de " + std::to_string(limit) + " octets)";
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

void https_global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpsResult https_request(const HttpsRequest& request) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return HttpsFailure{"client HTTPS indisponible"};
  CURL* const h = easy.get();

  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& header : request.headers) {
    curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
    if (!grown) return HttpsFailure{"client HTTPS indisponible"};
    headers.release();
    headers.reset(grown);
  }

  Transfer transfer;
  transfer.easy = h;
  transfer.status_only = request.status_only;
  transfer.limit = request.body_limit;
  char error_buffer[CURL_ERROR_SIZE] = {};
  // curl reads a time-out of zero as "none".
  const long timeout_ms = std::max<long>(1, static_cast<long>(request.timeout.count()));

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms);
  // Worker threads: no SIGALRM for time-outs. Then the library leaves SIGPIPE alone too; a peer
  // that goes mid-write only fails the request because the program ignores that signal as a whole.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  } else {
#ifdef _WIN32
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_head_line);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  // A proxy's answer to CONNECT is a head too, but not the reply's (curl gives it no status,
  // which would also let it pass as not final).
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // A status-only transfer never reads the body, so its declared length is no concern.
  if (!request.status_only) {
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.body_limit));
  }
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  if (request.method == HttpMethod::Post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }

  const CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);

  if (is_error_status(status)) return HttpsFailure{"statut HTTP " + std::to_string(status)};
  if (transfer.head_done) return HttpsReply{status, {}};
  if (transfer.too_long || code == CURLE_FILESIZE_EXCEEDED) {
    return HttpsFailure{too_long_description(request.body_limit)};
  }
  if (code != CURLE_OK) {
    std::string description = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    // Parts of curl's descriptions come from the peer (a certificate's name, for one).
    return HttpsFailure{visible_text(description)};
  }
  // curl takes a connection closed in the middle of a head for the end of it.
  if (transfer.in_head || !transfer.head_ended) {
    return HttpsFailure{"réponse interrompue avant la fin de son en-tête"};
  }
  return HttpsReply{status, std::move(transfer.body)};
}

HttpsText reply_text(HttpsReply reply) {
  if (!is_valid_utf8(reply.body)) return HttpsFailure{"réponse illisible comme texte (UTF-8 invalide)"};
  return std::move(reply.body);
}

}  // namespace quorvane::platform
