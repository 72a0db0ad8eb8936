// Reading the header text of an HTTP answer as libcurl hands it over: status
// line, header values (names compared without regard to case, as HTTP
// defines them), the announced size, and redirect targets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::engine::http {

// The status code of the last status line in the text ("HTTP/1.1 206 ..."),
// or 0 when there is none.
int statusCode(std::string_view headerText);

// The value of the first header line with this name (without the colon),
// leading and trailing blanks removed; nothing when no such line exists.
std::optional<std::string> headerValue(std::string_view headerText, std::string_view name);

// The size of the whole content: the total after the "/" of Content-Range
// when that header is present, else the Content-Length; 0 when neither is
// present or readable.
int64_t announcedSize(std::string_view headerText);

// A Content-Range value such as "bytes 100-199/5000": the first and the
// last offset it carries, and the size of the whole content (0 when the
// value says "*", unknown).
struct ContentRange {
  int64_t first = 0;
  int64_t last = 0;
  int64_t total = 0;
};
// Nothing when the value is not of that form or its numbers contradict each
// other (last before first, or past the total).
std::optional<ContentRange> parseContentRange(std::string_view value);

// The value of a Content-Encoding or Transfer-Encoding header names a coding
// other than "identity" (names compared without regard to case).
bool namesEncoding(std::string_view value);
// The value of a Transfer-Encoding header ends the body with chunks.
bool namesChunked(std::string_view value);

// What tells one version of the file from another, for If-Range: a strong
// ETag (with its quotes), else the Last-Modified date; empty when the
// answer carries neither (a weak ETag cannot be used for ranges).
std::string validatorOf(std::string_view headerText);

// The answer says "Accept-Ranges: none": the server sends no ranges.
bool refusesRanges(std::string_view headerText);

// The absolute address that a Location value names, resolved against the
// address that answered; empty when it cannot be resolved.
std::string resolveLocation(const std::string& base, const std::string& location);

} // namespace zk::engine::http
