// One text laid out with pango inside a box: the control's font and colour,
// alignment, wrapping or a single line, and, for formatted texts, the runs of
// the inline markup (fonts of the window's list, colours, underline, links).
//
// The layout is made on the kit's own pango context with fixed font options,
// so that the positions used to hit-test links are the positions painted,
// on the GTK host and on the headless host alike.
//
// Threads: main thread only (the context is shared).
#pragma once

#include <cairo.h>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/cairo_handles.h"
#include "kit/geometry.h"
#include "kit/text_markup.h"

namespace zk::kit {

class FontList;

enum class HAlign { left, center, right };
enum class VAlign { top, center, bottom };

struct TextStyle {
  const FontList* fonts = nullptr;
  int font = -1;
  uint32_t color = 0xFF000000;
  bool markup = false;   // read the inline markup
  bool wrap = false;     // several lines, broken at words
  bool ellipsis = false; // single line cut with "..."
  HAlign align = HAlign::left;
  VAlign valign = VAlign::center;
  uint32_t linkColor = 0xFF0000FF;
  uint32_t linkHoverColor = 0xFF0000FF;
  int hoverLink = -1;
};

class TextLayout {
public:
  TextLayout(std::string_view text, const TextStyle& style, const Rect& box);

  void paint(cairo_t* cr) const;
  // Index of the link under p (window coordinates), -1 for none.
  int linkAt(Point p) const;
  // The rectangles a link covers (one per line), in window coordinates.
  std::vector<Rect> linkRects(int link) const;
  int linkCount() const { return static_cast<int>(styled_.links.size()); }
  // Logical size of the laid-out text.
  Size textSize() const;
  const std::string& plainText() const { return styled_.plain; }
  // Characters no installed font could draw (shown as boxes); 0 when every
  // glyph is real.
  int unknownGlyphs() const;

private:
  Point origin() const;

  StyledText styled_;
  Rect box_;
  TextStyle style_;
  LayoutPtr layout_;
};

} // namespace zk::kit
