// How values are written into the web-log service's requests.
//
// The service reads its parameters raw: texts go into the query unescaped
// (only ReportLog's content is percent-encoded). What no HTTP request line
// can carry is escaped at the HTTP layer instead, just before sending
// (escapeForRequestLine), so the service still receives the text intact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zk::report {

// "%08d": 7 -> "00000007", -1 -> "-0000001".
std::string formatId(int id);

// "%u", or nothing at all for 0.
std::string formatUseTime(std::uint32_t seconds);

// ReportLog's content: letters, digits and "-_.~" stay, a space becomes "+",
// every other byte "%XX" (upper-case hex). "a b/c" -> "a+b%2Fc".
std::string encodeReportContent(std::string_view content);

// Percent-encodes the bytes that cannot stand in an HTTP request line as
// they are: space, control characters, DEL, bytes of 128 and above, and "#"
// (which would end the request target). Everything else stays as it is.
std::string escapeForRequestLine(std::string_view url);

} // namespace zk::report
