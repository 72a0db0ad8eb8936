#include "report/query_text.h"

#include <cstdio>

namespace zk::report {

namespace {

constexpr const char* kHex = "0123456789ABCDEF";

void appendPercent(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

} // namespace

std::string formatId(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", id);
  return text;
}

std::string formatUseTime(std::uint32_t seconds) { return seconds == 0 ? std::string() : std::to_string(seconds); }

std::string encodeReportContent(std::string_view content) {
  std::string out;
  out.reserve(content.size() * 3);
  for (const char c : content) {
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

std::string escapeForRequestLine(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '#') {
      appendPercent(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

} // namespace zk::report
