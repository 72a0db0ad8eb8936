/*
 * Turns marked-up text into plain bytes, styled runs and links in one pass from left to right.
 * parseMarkup cuts the input at braces, passing literal pieces to append and tag bodies to tag.
 * The stack of open tags decides the style of each appended piece, and all offsets count bytes of
 * the plain result, not of the input.
 */
#include "kit/text_markup.h"

#include "kit/attribute_value.h"

namespace zk::kit {

namespace {

struct OpenTag {
  char kind; // f c a u b i p
  int font = -1;
  uint32_t color = 0;
  int link = -1;
};

struct Builder {
  StyledText result;
  std::vector<OpenTag> open;

  // Walks from the outermost tag inwards, so the innermost font, colour or link wins while the
  // flags add up. Closing a blue tag inside a red one brings red back.
  TextRun styleNow() const {
    TextRun run;
    for (const OpenTag& tag : open) {
      switch (tag.kind) {
      case 'f': run.font = tag.font; break;
      case 'c': run.color = tag.color; break;
      case 'a': run.link = tag.link; break;
      case 'u': run.underline = true; break;
      case 'b': run.bold = true; break;
      case 'i': run.italic = true; break;
      default: break;
      }
    }
    return run;
  }

  void append(std::string_view text) {
    if (text.empty()) return;
    TextRun run = styleNow();
    run.start = result.plain.size();
    result.plain += text;
    run.end = result.plain.size();
    // A piece in the same style extends the last run, so "a{n}b" gives a single run from 0 to 3.
    if (!result.runs.empty()) {
      TextRun& last = result.runs.back();
      if (last.end == run.start && last.font == run.font && last.color == run.color &&
          last.underline == run.underline && last.bold == run.bold && last.italic == run.italic &&
          last.link == run.link) {
        last.end = run.end;
        return;
      }
    }
    result.runs.push_back(run);
  }

  bool isOpen(char kind) const {
    for (const OpenTag& tag : open) {
      if (tag.kind == kind) return true;
    }
    return false;
  }

  void close(char kind) {
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      if (it->kind != kind) continue;
      if (kind == 'a') result.links[static_cast<size_t>(it->link)].end = result.plain.size();
      // base() of a reverse iterator points one past its element, hence the step by next before
      // erasing.
      open.erase(std::next(it).base());
      return;
    }
  }

  // Handles the tag body between braces; false when it is no known tag.
  bool tag(std::string_view body) {
    if (body.size() >= 2 && body[0] == '/') {
      const char kind = body[1];
      if (body.size() != 2 || std::string_view("fcaubinp").find(kind) == std::string_view::npos) return false;
      if (kind == 'n') return true;
      // The break is appended before the tag closes, so it still carries the paragraph's style. A
      // stray {/p} adds none.
      if (kind == 'p' && isOpen('p')) append("\n");
      close(kind);
      return true;
    }
    if (body.empty()) return false;
    const char kind = body[0];
    std::string_view argument = body.substr(1);
    // The letter must stand alone or be followed by a space, so {bold} is not read as {b}.
    if (!argument.empty() && argument.front() != ' ') return false;
    while (!argument.empty() && argument.front() == ' ') argument.remove_prefix(1);
    OpenTag openTag{kind};
    // The caller keeps a rejected tag as text, so each case checks its argument before it changes
    // result.
    switch (kind) {
    case 'f': {
      const auto index = parseInt(argument);
      if (!index) return false;
      openTag.font = *index;
      break;
    }
    case 'c': {
      const auto color = parseColor(argument);
      if (!color) return false;
      openTag.color = *color;
      break;
    }
    case 'a':
      openTag.link = static_cast<int>(result.links.size());
      // The link is empty until its closing tag, or the end of the text, sets the real end.
      result.links.push_back({result.plain.size(), result.plain.size(), std::string(argument)});
      break;
    case 'n':
      if (!argument.empty()) return false;
      append("\n");
      return true;
    case 'p':
      // Breaks only when not already at a line start: "{p}A{/p}{p}B{/p}" gives "A\nB\n", without a
      // blank line.
      if (!result.plain.empty() && result.plain.back() != '\n') append("\n");
      break;
    case 'u':
    case 'b':
    case 'i':
      if (!argument.empty()) return false;
      break;
    default: return false;
    }
    open.push_back(openTag);
    return true;
  }
};

} // namespace

StyledText parseMarkup(std::string_view text) {
  Builder builder;
  size_t i = 0;
  while (i < text.size()) {
    const size_t brace = text.find('{', i);
    if (brace == std::string_view::npos) {
      builder.append(text.substr(i));
      break;
    }
    builder.append(text.substr(i, brace - i));
    const size_t close = text.find('}', brace + 1);
    if (close == std::string_view::npos || !builder.tag(text.substr(brace + 1, close - brace - 1))) {
      // Only the brace becomes text and the scan resumes right behind it, so "{x{b}" yields "{x"
      // and still opens bold.
      builder.append("{");
      i = brace + 1;
      continue;
    }
    i = close + 1;
  }
  // Links still open at the end run to the end of the text.
  for (const OpenTag& tag : builder.open) {
    if (tag.kind == 'a') builder.result.links[static_cast<size_t>(tag.link)].end = builder.result.plain.size();
  }
  return std::move(builder.result);
}

} // namespace zk::kit
