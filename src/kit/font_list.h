// The fonts of a window, by index: the Font elements of its layout in order
// ({f n} in texts and the font attribute of controls name them by index).
// Sizes are pixel heights of the em square. Families the machine lacks
// (Tahoma) are resolved by fontconfig to a similar face; glyphs a face lacks
// (Japanese, Chinese, Cyrillic) come from pango's fallback fonts.
#pragma once

#include <string>
#include <vector>

#include "kit/cairo_handles.h"

namespace zk::kit {

struct FontSpec {
  std::string family = "Tahoma";
  int size = 12;
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

class FontList {
public:
  void add(FontSpec font, bool makeDefault);
  int count() const { return static_cast<int>(fonts_.size()); }
  // The font of that index; the default font for -1 or an index out of range.
  const FontSpec& font(int index) const;
  void setDefault(FontSpec font) { default_ = std::move(font); }

  static FontDescriptionPtr describe(const FontSpec& font);

private:
  std::vector<FontSpec> fonts_;
  FontSpec default_;
};

} // namespace zk::kit
