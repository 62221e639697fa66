#include "platform/digest.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace quorvane::platform {

Sha256Digest sha256(std::string_view bytes) {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    // Only an allocation failure inside OpenSSL gets here.
    throw std::runtime_error("SHA-256 indisponible");
  }
  return digest;
}

}  // namespace quorvane::platform
