// The HTTPS client: one libcurl easy handle per request, peer always verified.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace quorvane::platform {

// The largest reply body read unless a request asks for less or more; 10 MiB.
inline constexpr std::size_t kHttpsBodyLimit = 10 * 1024 * 1024;

enum class HttpMethod { Get, Post };

struct HttpsRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;                           // https only, also after redirects
  std::vector<std::string> headers;          // each "Name: value", added to the client's own
  std::string body;                          // sent with Post
  std::chrono::milliseconds timeout{5000};   // end to end, up to the last byte of the body
  std::string ca_file;                       // tests only: trust this PEM file instead of the system's roots
  std::size_t body_limit = kHttpsBodyLimit;  // a longer reply body is a failure
  // The transfer ends as soon as the final reply's head is in: the body is never read, so
  // whatever it does (drip, break off) cannot turn a good status into a failure.
  bool status_only = false;
};

struct HttpsReply {
  long status = 0;
  std::string body;  // the raw bytes; empty for a status-only request
};

struct HttpsFailure {
  std::string description;  // one line, fit for a standard-error message
};

using HttpsResult = std::variant<HttpsReply, HttpsFailure>;
using HttpsText = std::variant<std::string, HttpsFailure>;

// Once in main, before any thread starts.
void https_global_init();

// Statuses 400 to 599 are failures that name the status, and so is a reply whose final head was
// cut off before its end.
HttpsResult https_request(const HttpsRequest& request);

// The body as text, accepted only when it is valid UTF-8.
HttpsText reply_text(HttpsReply reply);

}  // namespace quorvane::platform
