// Fitting a form text into a receiver's size limit (the analytics collector
// takes hit bodies of at most 8192 bytes).
//
// While the text is too long, the field whose encoded value is the longest
// loses characters at the end of its value, as many as it takes (or all of
// them); a UTF-8 sequence is never split, and names are never touched. The
// result is checked against the limit before it is handed out, so it never
// exceeds it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/query_text.h"

namespace zk::report {

struct FieldCut {
  std::string name;
  size_t bytesBefore = 0; // of the value, not encoded
  size_t bytesAfter = 0;
};

// formText of the fields, cut as above to at most limit bytes; every cut
// field is appended to cuts. Nothing when the names and separators alone do
// not fit.
std::optional<std::string> formTextWithin(std::vector<FormField> fields, size_t limit, std::vector<FieldCut>& cuts);

// The length of a prefix of text that ends on a character boundary and is
// at most bytes long: a UTF-8 sequence is kept whole or dropped whole (a
// stray continuation byte counts as a character of its own).
size_t characterBoundaryAtOrBefore(std::string_view text, size_t bytes);

} // namespace zk::report
