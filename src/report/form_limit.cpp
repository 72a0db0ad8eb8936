#include "report/form_limit.h"

namespace zk::report {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that byte c starts; 1 for anything that
// starts none.
size_t sequenceLength(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if ((byte & 0xE0) == 0xC0) return 2;
  if ((byte & 0xF0) == 0xE0) return 3;
  if ((byte & 0xF8) == 0xF0) return 4;
  return 1;
}

// What one byte of a value takes in the form text.
size_t encodedSize(char c) { return encodeFormComponent(std::string_view(&c, 1)).size(); }

size_t encodedSize(std::string_view text) {
  size_t size = 0;
  for (const char c : text) size += encodedSize(c);
  return size;
}

} // namespace

size_t characterBoundaryAtOrBefore(std::string_view text, size_t bytes) {
  if (bytes >= text.size()) return text.size();
  if (!isContinuation(text[bytes])) return bytes; // nothing goes on across the cut
  // Back over the continuation bytes (at most three) before the cut to the
  // byte that may start their sequence.
  size_t start = bytes;
  for (int back = 0; back < 3 && start > 0 && isContinuation(text[start - 1]); ++back) --start;
  if (start == 0) return bytes;
  const size_t lead = start - 1;
  return lead + sequenceLength(text[lead]) > bytes ? lead : bytes;
}

std::optional<std::string> formTextWithin(std::vector<FormField> fields, size_t limit, std::vector<FieldCut>& cuts) {
  std::string text = formText(fields);
  while (text.size() > limit) {
    size_t longest = fields.size();
    size_t longestSize = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      const size_t size = encodedSize(fields[i].value);
      if (size > longestSize) {
        longest = i;
        longestSize = size;
      }
    }
    if (longest == fields.size()) return std::nullopt; // every value is empty already
    std::string& value = fields[longest].value;
    const size_t excess = text.size() - limit;
    size_t keep = 0;
    if (excess < longestSize) {
      // The longest prefix whose encoding takes at most what may stay.
      const size_t budget = longestSize - excess;
      for (size_t used = 0; keep < value.size() && used + encodedSize(value[keep]) <= budget; ++keep)
        used += encodedSize(value[keep]);
      keep = characterBoundaryAtOrBefore(value, keep);
    }
    cuts.push_back({fields[longest].name, value.size(), keep});
    value.resize(keep);
    text = formText(fields);
  }
  return text;
}

} // namespace zk::report
