#include "engine/server_answer.h"

#include <algorithm>
#include <cctype>

namespace zk::engine {

namespace {

// Longer waits than a day are read as a day; the caller caps them anyway.
constexpr int64_t kLongestSeconds = 86400;

} // namespace

bool ServerAnswer::refused() const {
  return status == 503 || status == 429 || (status == 0 && result == CURLE_COULDNT_CONNECT);
}

std::string ServerAnswer::describe() const {
  if (status == 0) {
    if (result == CURLE_OK) return {};
    return std::string("no answer: ") + curl_easy_strerror(result);
  }
  std::string text = std::to_string(status);
  if (retryAfterMs) text += ", Retry-After " + std::to_string((*retryAfterMs + 999) / 1000) + " s";
  if (!unusable.empty()) text += ", " + unusable;
  // A body the engine refused ends the transfer with a write error of its
  // own making; any other failure is the connection's.
  if (result != CURLE_OK && result != CURLE_WRITE_ERROR) text += ", then " + std::string(curl_easy_strerror(result));
  return text;
}

std::optional<uint32_t> retryAfterMs(std::string_view value, int64_t nowSeconds) {
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  int64_t seconds = 0;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    for (const char c : value) {
      seconds = std::min(seconds * 10 + (c - '0'), kLongestSeconds);
    }
  } else {
    const std::string date(value);
    const time_t when = curl_getdate(date.c_str(), nullptr);
    if (when == -1) return std::nullopt;
    seconds = std::clamp<int64_t>(static_cast<int64_t>(when) - nowSeconds, 0, kLongestSeconds);
  }
  return static_cast<uint32_t>(seconds * 1000);
}

} // namespace zk::engine
