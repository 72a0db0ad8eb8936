/*
 * Reads facts out of raw HTTP header text: status, sizes, validator, encodings and range support,
 * and resolves redirect addresses through libcurl. The queries on whole header text go through one
 * line walker, mostly by way of headerValue, and then parse the value they found. Nothing is kept
 * between calls, and input that is missing or malformed yields an empty optional, 0, false or an
 * empty string instead of an exception.
 */
#include "engine/http_header_text.h"

#include <cctype>
#include <charconv>
#include <curl/curl.h>
#include <memory>

namespace zk::engine::http {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, which a plain char above 127 can have, hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Calls visit(line) for each line of the text, without its line end.
template <typename Visitor> void forEachLine(std::string_view text, Visitor visit) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Lines ending in a bare LF are accepted as well as CRLF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!visit(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// Reads a non-negative decimal number at the start of text; digits only.
std::optional<int64_t> leadingNumber(std::string_view text) {
  int64_t value = 0;
  // from_chars reports overflow as an error, so a number beyond int64_t gives nullopt; it also
  // accepts a minus sign, hence the test for negative values.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() || value < 0) return std::nullopt;
  return value;
}

// A decimal number that is exactly the text (no sign, no blanks, no rest).
std::optional<int64_t> wholeNumber(std::string_view text) {
  const auto value = leadingNumber(text);
  // Printing the value back exposes unread text by its length: "12x" parses as 12, two digits
  // against three characters. Leading zeros such as "007" are refused the same way.
  if (!value || std::to_string(*value).size() != text.size()) return std::nullopt;
  return value;
}

// Calls visit(token) for each comma-separated token, blanks removed.
template <typename Visitor> bool anyToken(std::string_view list, Visitor visit) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view token = trimmed(list.substr(0, comma));
    if (!token.empty() && visit(token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

} // namespace

int statusCode(std::string_view headerText) {
  int status = 0;
  forEachLine(headerText, [&](std::string_view line) {
    if (line.substr(0, 5) == "HTTP/") {
      const auto blank = line.find(' ');
      if (blank != std::string_view::npos) {
        const auto code = leadingNumber(line.substr(blank + 1));
        // Each status line replaces the one before, so after a 302 block followed by a 200 block
        // the result is 200. A code that is unreadable or above 999 resets it to 0.
        status = (code && *code < 1000) ? static_cast<int>(*code) : 0;
      }
    }
    return true;
  });
  return status;
}

std::optional<std::string> headerValue(std::string_view headerText, std::string_view name) {
  std::optional<std::string> found;
  forEachLine(headerText, [&](std::string_view line) {
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && equalsIgnoringCase(line.substr(0, colon), name)) {
      found = std::string(trimmed(line.substr(colon + 1)));
      // Ends the walk: the first header of that name wins over later ones.
      return false;
    }
    return true;
  });
  return found;
}

std::optional<ContentRange> parseContentRange(std::string_view value) {
  value = trimmed(value);
  if (value.size() < 6 || !equalsIgnoringCase(value.substr(0, 6), "bytes ")) return std::nullopt;
  value.remove_prefix(6);
  const auto dash = value.find('-');
  const auto slash = value.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  const auto first = wholeNumber(value.substr(0, dash));
  const auto last = wholeNumber(value.substr(dash + 1, slash - dash - 1));
  if (!first || !last || *last < *first) return std::nullopt;
  ContentRange range{*first, *last, 0};
  const std::string_view total = value.substr(slash + 1);
  if (total != "*") {
    const auto size = wholeNumber(total);
    // The last position is inclusive, so it must stay below the size: 0-99/100 passes, 0-100/100
    // does not.
    if (!size || *last >= *size) return std::nullopt;
    range.total = *size;
  }
  return range;
}

// True for "gzip, chunked" because of gzip; false for an empty value or one naming just identity
// or chunked.
bool namesEncoding(std::string_view value) {
  return anyToken(value, [](std::string_view token) {
    return !equalsIgnoringCase(token, "identity") && !equalsIgnoringCase(token, "chunked");
  });
}

bool namesChunked(std::string_view value) {
  return anyToken(value, [](std::string_view token) { return equalsIgnoringCase(token, "chunked"); });
}

// Content-Range comes first because the Content-Length of a partial answer counts only the part
// sent: "bytes 0-0/5000" gives 5000. When its total is absent or "*", the result is 0 without
// falling back to Content-Length.
int64_t announcedSize(std::string_view headerText) {
  if (const auto range = headerValue(headerText, "Content-Range")) {
    const auto slash = range->find('/');
    if (slash == std::string::npos) return 0;
    return leadingNumber(std::string_view(*range).substr(slash + 1)).value_or(0);
  }
  if (const auto length = headerValue(headerText, "Content-Length")) {
    return leadingNumber(*length).value_or(0);
  }
  return 0;
}

std::string validatorOf(std::string_view headerText) {
  // A weak ETag (W/ prefix) does not promise identical bytes, so it is passed over for
  // Last-Modified.
  if (const auto etag = headerValue(headerText, "ETag"); etag && !etag->empty() && etag->rfind("W/", 0) != 0) {
    return *etag;
  }
  if (const auto modified = headerValue(headerText, "Last-Modified"); modified && !modified->empty()) return *modified;
  return {};
}

bool refusesRanges(std::string_view headerText) {
  const auto accepted = headerValue(headerText, "Accept-Ranges");
  // A missing Accept-Ranges header counts as no refusal.
  return accepted && equalsIgnoringCase(*accepted, "none");
}

std::string resolveLocation(const std::string& base, const std::string& location) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return {};
  // Setting a relative address on a handle that holds the base resolves it.
  if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return {};
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
  // libcurl allocated the text, so it is copied before curl_free releases it.
  std::string result = text;
  curl_free(text);
  return result;
}

} // namespace zk::engine::http
