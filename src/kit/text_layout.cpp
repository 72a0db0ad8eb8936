/*
 * Lays out one text with Pango in the constructor, then paints and measures that finished layout
 * and hit-tests its links. The text becomes plain bytes plus styled runs, and the runs become
 * Pango attributes over the same byte offsets. Painting, linkAt and linkRects share origin(), so a
 * change to the vertical placement moves all three together.
 */
#include "kit/text_layout.h"

#include <pango/pangocairo.h>

#include "kit/font_list.h"

namespace zk::kit {

namespace {

// Made on the first call and reused by later layouts, so they share font options and resolution.
PangoContext* sharedContext() {
  static PangoContext* context = [] {
    PangoContext* made = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(made, options);
    cairo_font_options_destroy(options);
    // At 96 dpi a 12 point font is 12 * 96 / 72 = 16 pixels.
    pango_cairo_context_set_resolution(made, 96);
    return made;
  }();
  return context;
}

void insertColor(PangoAttrList* list, uint32_t argb, size_t start, size_t end) {
  // Pango channels have 16 bits: times 257 maps 0xFF to 0xFFFF and 0x80 to 0x8080, so full
  // intensity stays full.
  const auto channel = [argb](int shift) { return static_cast<guint16>(((argb >> shift) & 0xFF) * 257); };
  PangoAttribute* fg = pango_attr_foreground_new(channel(16), channel(8), channel(0));
  fg->start_index = static_cast<guint>(start);
  fg->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, fg);
  // A Pango colour carries no alpha, so the top byte needs an attribute of its own over the same
  // range.
  PangoAttribute* alpha = pango_attr_foreground_alpha_new(channel(24));
  alpha->start_index = static_cast<guint>(start);
  alpha->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, alpha);
}

// The list takes ownership of attribute, so the caller must not free it or insert it again. The
// range is in bytes and excludes end.
void insert(PangoAttrList* list, PangoAttribute* attribute, size_t start, size_t end) {
  attribute->start_index = static_cast<guint>(start);
  attribute->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, attribute);
}

} // namespace

TextLayout::TextLayout(std::string_view text, const TextStyle& style, const Rect& box)
    : box_(box), style_(style), layout_(pango_layout_new(sharedContext())) {
  if (style.markup) {
    styled_ = parseMarkup(text);
  } else {
    styled_.plain = std::string(text);
    TextRun run;
    // One default run covers the raw text; with no font, flag, colour or link it adds no attribute
    // below.
    run.end = styled_.plain.size();
    styled_.runs.push_back(run);
  }
  static const FontList noFonts;
  const FontList& fonts = style.fonts ? *style.fonts : noFonts;
  PangoLayout* layout = layout_.get();
  pango_layout_set_text(layout, styled_.plain.c_str(), static_cast<int>(styled_.plain.size()));
  const FontSpec& base = fonts.font(style.font);
  pango_layout_set_font_description(layout, FontList::describe(base).get());
  // Pango counts 1024 units to a pixel, so a box 200 wide gives 204800. The floor of 1 keeps zero
  // and negative widths from Pango, where -1 stands for no width at all.
  pango_layout_set_width(layout, std::max(box.width(), 1) * PANGO_SCALE);
  if (style.wrap) {
    // Lines break between words, and inside a word only when it does not fit on a line by itself.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_ellipsize(layout, style.ellipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  }
  pango_layout_set_alignment(layout, style.align == HAlign::center  ? PANGO_ALIGN_CENTER
                                     : style.align == HAlign::right ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);

  PangoAttrList* list = pango_attr_list_new();
  // Covers the whole text; a run with a font that is not underlined does not lift it.
  if (base.underline) {
    insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, styled_.plain.size());
  }
  for (const TextRun& run : styled_.runs) {
    // The font goes in before bold and italic. Among attributes with the same start the later one
    // wins, so the flags override the font's own weight and slant.
    if (run.font >= 0) {
      const FontSpec& spec = fonts.font(run.font);
      insert(list, pango_attr_font_desc_new(FontList::describe(spec).get()), run.start, run.end);
      if (spec.underline) insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), run.start, run.end);
    }
    if (run.bold) insert(list, pango_attr_weight_new(PANGO_WEIGHT_BOLD), run.start, run.end);
    if (run.italic) insert(list, pango_attr_style_new(PANGO_STYLE_ITALIC), run.start, run.end);
    if (run.underline) insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), run.start, run.end);
    // An explicit colour beats the link colours, even while the link is hovered. The hover colour
    // is fixed here, so a change of hovered link takes a new TextLayout.
    if (run.color) {
      insertColor(list, *run.color, run.start, run.end);
    } else if (run.link >= 0) {
      insertColor(list, run.link == style.hoverLink ? style.linkHoverColor : style.linkColor, run.start, run.end);
    }
  }
  pango_layout_set_attributes(layout, list);
  // The layout holds its own reference to the list; this drops the one from pango_attr_list_new.
  pango_attr_list_unref(list);
}

Size TextLayout::textSize() const {
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout_.get(), &width, &height);
  return {width, height};
}

int TextLayout::unknownGlyphs() const { return pango_layout_get_unknown_glyphs_count(layout_.get()); }

// Only y is worked out, since Pango aligns horizontally within the layout width. A text 20 high
// centred in a box with top 10 and height 50 starts at 10 + 30 / 2 = 25; a text taller than the
// box starts above its top and is clipped by paint.
Point TextLayout::origin() const {
  const int height = textSize().height;
  int y = box_.top;
  if (style_.valign == VAlign::center) y = box_.top + (box_.height() - height) / 2;
  if (style_.valign == VAlign::bottom) y = box_.bottom - height;
  return {box_.left, y};
}

void TextLayout::paint(cairo_t* cr) const {
  if (styled_.plain.empty() || box_.empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, box_.left, box_.top, box_.width(), box_.height());
  cairo_clip(cr);
  const Point at = origin();
  cairo_move_to(cr, at.x, at.y);
  // The colour for text without a colour attribute; runs that have one override it.
  setSourceArgb(cr, style_.color);
  pango_cairo_show_layout(cr, layout_.get());
  cairo_restore(cr);
}

int TextLayout::linkAt(Point p) const {
  if (styled_.links.empty() || !box_.contains(p)) return -1;
  const Point at = origin();
  int index = 0;
  int trailing = 0;
  // Fails when the point is outside the text, so the blank space beside a short line hits no link.
  // On success index is a byte offset, comparable with the link bounds.
  if (!pango_layout_xy_to_index(layout_.get(), (p.x - at.x) * PANGO_SCALE, (p.y - at.y) * PANGO_SCALE, &index,
                                &trailing)) {
    return -1;
  }
  for (size_t i = 0; i < styled_.links.size(); ++i) {
    const TextLink& link = styled_.links[i];
    if (static_cast<size_t>(index) >= link.start && static_cast<size_t>(index) < link.end) return static_cast<int>(i);
  }
  return -1;
}

std::vector<Rect> TextLayout::linkRects(int link) const {
  std::vector<Rect> rects;
  if (link < 0 || link >= linkCount()) return rects;
  const TextLink& range = styled_.links[static_cast<size_t>(link)];
  const Point at = origin();
  PangoLayoutIter* iter = pango_layout_get_iter(layout_.get());
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    const size_t lineStart = static_cast<size_t>(line->start_index);
    const size_t lineEnd = lineStart + static_cast<size_t>(line->length);
    // The link is cut to the line: bytes 20 to 40 on a line of 10 to 25 give 20 to 25. Pango would
    // stretch a range that overshoots the line to the edge of the layout.
    const size_t from = std::max(lineStart, range.start);
    const size_t to = std::min(lineEnd, range.end);
    if (from < to) {
      int* ranges = nullptr;
      int count = 0;
      pango_layout_line_get_x_ranges(line, static_cast<int>(from), static_cast<int>(to), &ranges, &count);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      // The ranges are left and right pairs measured from the layout's left edge, so only the
      // origin is added. Text of mixed direction can give several pairs on one line.
      for (int i = 0; i < count; ++i) {
        rects.push_back({at.x + ranges[2 * i] / PANGO_SCALE, at.y + logical.y / PANGO_SCALE,
                         at.x + ranges[2 * i + 1] / PANGO_SCALE, at.y + (logical.y + logical.height) / PANGO_SCALE});
      }
      g_free(ranges);
    }
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return rects;
}

} // namespace zk::kit
