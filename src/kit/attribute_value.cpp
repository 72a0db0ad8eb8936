/*
 * Turns attribute text into numbers, flags, colours, rectangles, sizes and name/value pairs, and
 * gives up with nullopt at the first departure from the expected form. Rectangles and sizes go
 * through parseInts, which hands every comma-separated piece to parseInt, so " 1, 2 " is as good a
 * size as "1,2". The number parsers demand that the whole trimmed text is used up, not just a
 * valid start. No state is kept between calls.
 */
#include "kit/attribute_value.h"

#include <cctype>
#include <charconv>

namespace zk::kit {

namespace {

// The result is a view into the caller's characters and lives no longer than they do. The casts
// matter: isspace is undefined for negative values, which bytes above 127 are where char is
// signed.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Splits "a,b,c" into exactly `count` integers.
bool parseInts(std::string_view text, int* out, int count) {
  for (int i = 0; i < count; ++i) {
    const auto comma = text.find(',');
    const bool last = i == count - 1;
    // A comma must be missing exactly at the last field. With count 4, "1,2,3" fails at i = 2 for
    // want of a comma, and "1,2,3,4,5" fails at i = 3 because one is left over.
    if (last != (comma == std::string_view::npos)) return false;
    const auto value = parseInt(last ? text : text.substr(0, comma));
    if (!value) return false;
    out[i] = *value;
    if (!last) text.remove_prefix(comma + 1);
  }
  return true;
}

} // namespace

std::optional<int> parseInt(std::string_view text) {
  text = trim(text);
  // from_chars understands a minus sign but not a plus, so the plus is taken off here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing end with the end of the text refuses "12px", where from_chars stops after 12; a
  // number too large for int arrives as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> parseBool(std::string_view text) {
  text = trim(text);
  if (equalsNoCase(text, "true")) return true;
  if (equalsNoCase(text, "false")) return false;
  return std::nullopt;
}

std::optional<uint32_t> parseColor(std::string_view text) {
  text = trim(text);
  if (text.starts_with('#')) {
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  } else {
    return std::nullopt;
  }
  // Eight hex digits fill 32 bits exactly, so the conversion below cannot overflow. Short forms
  // such as "#FFF" are refused.
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Six digits carry no alpha: "#102030" becomes 0xFF102030, while "#00102030" keeps its alpha of
  // 0.
  if (text.size() == 6) value |= 0xFF000000u;
  return value;
}

std::optional<Rect> parseRect(std::string_view text) {
  int v[4];
  if (!parseInts(text, v, 4)) return std::nullopt;
  return Rect{v[0], v[1], v[2], v[3]};
}

std::optional<Size> parseSize(std::string_view text) {
  int v[2];
  if (!parseInts(text, v, 2)) return std::nullopt;
  return Size{v[0], v[1]};
}

std::optional<std::vector<std::pair<std::string, std::string>>> parseAttributeList(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  for (;;) {
    skipBlanks();
    // Reaching the end between pairs is the one successful way out, so an empty or blank text
    // gives an empty list.
    if (i == text.size()) return pairs;
    const size_t nameStart = i;
    while (i < text.size() && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string name(text.substr(nameStart, i - nameStart));
    skipBlanks();
    if (name.empty() || i == text.size() || text[i] != '=') return std::nullopt;
    ++i;
    skipBlanks();
    if (i == text.size() || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
    // The opening quote decides the closing one, so a value may hold the other kind, as in
    // a="x='1'". There is no escape for the quote itself.
    const char quote = text[i++];
    const size_t close = text.find(quote, i);
    if (close == std::string_view::npos) return std::nullopt;
    pairs.emplace_back(std::move(name), std::string(text.substr(i, close - i)));
    i = close + 1;
  }
}

std::string toLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

} // namespace zk::kit
