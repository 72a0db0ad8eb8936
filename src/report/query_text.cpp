/*
 * Turns numbers and texts into form text and request addresses, and splits form text back into
 * fields. Values pass through encodeFormComponent inside formText, so separators added afterwards
 * cannot be confused with data. serviceRequest builds on formText, while escapeForRequestLine is a
 * later pass over a whole address. The functions share no changing state.
 */
#include "report/query_text.h"

#include <cstdio>

namespace zk::report {

namespace {

constexpr const char* kHex = "0123456789ABCDEF";

// The byte is unsigned so that both halves index 0 to 15: 0xE2 gives 14 and 2, hence "%E2". A
// negative char would index outside the table.
void appendPercent(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// Plain ASCII ranges, so the outcome does not depend on the locale.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

} // namespace

// The longest result, "-2147483648", takes 12 bytes with its terminator and fits the buffer.
std::string formatId(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", id);
  return text;
}

std::string formatUseTime(std::uint32_t seconds) { return seconds == 0 ? std::string() : std::to_string(seconds); }

std::string encodeFormComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      appendPercent(out, byte);
    }
  }
  return out;
}

std::string decodeFormComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      // The decoded byte goes straight to the output and is not scanned again: "%252B" becomes
      // "%2B", not "+".
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string formText(const std::vector<FormField>& fields) {
  std::string text;
  for (const FormField& field : fields) {
    // After the first field the text holds at least "=", so this test separates correctly even
    // when names or values are empty.
    if (!text.empty()) text += '&';
    text += encodeFormComponent(field.name);
    text += '=';
    text += encodeFormComponent(field.value);
  }
  return text;
}

std::vector<FormField> parseFormText(std::string_view text) {
  std::vector<FormField> fields;
  while (!text.empty()) {
    const size_t end = text.find('&');
    // Without a "&", end is npos and the piece is the whole rest; the next line then empties text
    // and ends the loop.
    const std::string_view piece = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (piece.empty()) continue;
    // Only the first "=" splits, so "k=a=b" gives the name "k" and the value "a=b".
    const size_t equals = piece.find('=');
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    fields.push_back({decodeFormComponent(piece.substr(0, equals)), decodeFormComponent(value)});
  }
  return fields;
}

std::string serviceRequest(std::string_view base, std::string_view path, const std::vector<FormField>& fields) {
  std::string request(base);
  request += path;
  request += '?';
  request += formText(fields);
  return request;
}

std::string escapeForRequestLine(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // "%" passes through, so a query already encoded by formText is not encoded twice. A space
    // becomes "%20" here, not "+", which stands for a space in form text only.
    if (byte <= 0x20 || byte >= 0x7F || c == '#') {
      appendPercent(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

} // namespace zk::report
