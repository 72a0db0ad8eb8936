// The inline markup of formatted texts, turned into plain text and styled
// runs:
//   {f n}..{/f}        font n of the window's list
//   {c #rrggbb}..{/c}  colour (also #aarrggbb)
//   {a}..{/a}          a link ({a target} keeps the target)
//   {u}..{/u} {b}..{/b} {i}..{/i}  underline, bold, italic
//   {n}                line break ({/n} is accepted and ignored)
//   {p}..{/p}          a paragraph: starts on a new line, ends with one
// A closing tag closes the innermost open tag of its kind; one without an
// open tag is ignored (shipped texts close colours they never opened). Braces
// that do not form a known tag stay as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::kit {

struct TextRun {
  size_t start = 0; // byte offsets into plain
  size_t end = 0;
  int font = -1; // -1: the control's font
  std::optional<uint32_t> color;
  bool underline = false;
  bool bold = false;
  bool italic = false;
  int link = -1; // index into links, -1: none
};

struct TextLink {
  size_t start = 0;
  size_t end = 0;
  std::string target;
};

struct StyledText {
  std::string plain;
  std::vector<TextRun> runs; // cover plain without gaps, in order
  std::vector<TextLink> links;
};

StyledText parseMarkup(std::string_view text);

} // namespace zk::kit
