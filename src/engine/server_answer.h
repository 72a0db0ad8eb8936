// What the server made of one request, as far as a retry needs to know:
// the status of its answer (0: none came), what it asked the client to wait
// (Retry-After), why an answer with a usable status could not be used, and
// libcurl's result. The download keeps the last one for the log line and
// the message that end a download that gets nowhere.
//
// Threads: a plain value.
#pragma once

#include <cstdint>
#include <curl/curl.h>
#include <optional>
#include <string>
#include <string_view>

namespace zk::engine {

struct ServerAnswer {
  int status = 0;
  std::optional<uint32_t> retryAfterMs{}; // clock milliseconds the server asked for
  std::string unusable{};                 // why its body was not taken, if it was not
  CURLcode result = CURLE_OK;

  // The server turned the request away because of its load or of the
  // client's share of it (503, 429), or would not take the connection:
  // a sign to use fewer connections.
  bool refused() const;
  // "503, Retry-After 120 s", "206, announces a size of 10, not 12",
  // "no answer: Timeout was reached"; empty before any request.
  std::string describe() const;
};

// The wait a Retry-After value asks for, in milliseconds: delay seconds
// ("120") or an HTTP date (how far it lies ahead of nowSeconds, the
// current time in seconds since the epoch; 0 when it has passed). Nothing
// for a value that is neither.
std::optional<uint32_t> retryAfterMs(std::string_view value, int64_t nowSeconds);

} // namespace zk::engine
