// How values are written into the texts the maker's services read: the
// web-log service's queries and the analytics collector's hit bodies.
//
// Both are form texts (application/x-www-form-urlencoded): "name=value"
// pairs joined by "&", every name and value percent-encoded by the one
// encoder below. A value holding "&", "=", "+", "%", "#", a space or bytes of
// 128 and above (UTF-8 or not) thus reaches the receiver as exactly one field
// with its exact text; names, order and plain values stay as they are.
// Whatever else no HTTP request line can carry (in the base address, say) is
// escaped at the HTTP layer, just before sending (escapeForRequestLine).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::report {

struct FormField {
  std::string name;
  std::string value;

  bool operator==(const FormField&) const = default;
};

// "%08d": 7 -> "00000007", -1 -> "-0000001".
std::string formatId(int id);

// "%u", or nothing at all for 0.
std::string formatUseTime(std::uint32_t seconds);

// Letters, digits and "-_.~" stay, a space becomes "+", every other byte
// "%XX" (upper-case hex). "a b/c" -> "a+b%2Fc".
std::string encodeFormComponent(std::string_view text);

// The other way: "+" is a space, "%XX" (either case) the byte XX; a "%" not
// followed by two hex digits stays as it is.
std::string decodeFormComponent(std::string_view text);

// The fields encoded and joined: {{"a", "1"}, {"b", "x y"}} -> "a=1&b=x+y".
std::string formText(const std::vector<FormField>& fields);

// A form text split at "&" (empty pieces are skipped) and each piece at its
// first "=" (a piece without one is a name with an empty value), both halves
// decoded. parseFormText(formText(f)) == f for fields with non-empty names.
std::vector<FormField> parseFormText(std::string_view text);

// base + path + "?" + formText(fields): one request to the web-log service.
std::string serviceRequest(std::string_view base, std::string_view path, const std::vector<FormField>& fields);

// Percent-encodes the bytes that cannot stand in an HTTP request line as
// they are: space, control characters, DEL, bytes of 128 and above, and "#"
// (which would end the request target). Everything else stays as it is.
std::string escapeForRequestLine(std::string_view url);

} // namespace zk::report
