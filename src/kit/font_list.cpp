#include "kit/font_list.h"

namespace zk::kit {

void FontList::add(FontSpec font, bool makeDefault) {
  if (makeDefault) default_ = font;
  fonts_.push_back(std::move(font));
}

const FontSpec& FontList::font(int index) const {
  if (index < 0 || index >= count()) return default_;
  return fonts_[static_cast<size_t>(index)];
}

FontDescriptionPtr FontList::describe(const FontSpec& font) {
  FontDescriptionPtr description(pango_font_description_new());
  // A list of families lets fontconfig choose a sans face for Tahoma even
  // where no alias for it is configured.
  pango_font_description_set_family(description.get(), (font.family + ",Sans").c_str());
  pango_font_description_set_absolute_size(description.get(), font.size * PANGO_SCALE);
  pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

} // namespace zk::kit
