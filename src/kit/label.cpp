/*
 * Holds the text settings of a label and turns them, with the window's fonts and colours, into a
 * TextLayout whenever one is needed. Painting and link hit tests build that layout from the same
 * style and box, so a click lands on what is drawn. Setters only store a value and ask for a
 * repaint. The mouse handlers keep the hovered and the pressed link between events, and raise
 * "link" when press and release meet on one link.
 */
#include "kit/label.h"

#include <gdk/gdkkeysyms.h>

#include "kit/text_markup.h"
#include "kit/window_core.h"

namespace zk::kit {

Label::Label() = default;

// The alignment set here is only a starting value: align or valign set later replaces it.
Text::Text() {
  setMultiline(true);
  setDefaultAlignment(HAlign::left, VAlign::top);
}

const AttributeTable& Label::classAttributes() {
  // Built on the first call and chained to the table of Control. The checkedAttribute entries wrap
  // setters that return bool, as these can refuse a word.
  static const AttributeTable table(&Control::classAttributes(),
                                    {
                                        {"font", intAttribute(&Label::setFont)},
                                        {"align", checkedAttribute(&Label::setAlign)},
                                        {"valign", checkedAttribute(&Label::setVAlign)},
                                        {"textcolor", colorAttribute(&Label::setTextColor)},
                                        {"disabledtextcolor", colorAttribute(&Label::setDisabledTextColor)},
                                        {"textpadding", rectAttribute(&Label::setTextPadding)},
                                        {"showhtml", boolAttribute(&Label::setShowHtml)},
                                        {"multiline", boolAttribute(&Label::setMultiline)},
                                        {"wordbreak", boolAttribute(&Label::setMultiline)},
                                        {"endellipsis", boolAttribute(&Label::setEndEllipsis)},
                                        {"autocalcwidth", boolAttribute(&Label::setAutoCalcWidth)},
                                    });
  return table;
}

void Label::setFont(int font) {
  if (font_ == font) return;
  font_ = font;
  invalidate();
}

bool Label::setAlign(std::string_view align) {
  if (align == "left") {
    align_ = HAlign::left;
  } else if (align == "center") {
    align_ = HAlign::center;
  } else if (align == "right") {
    align_ = HAlign::right;
  } else {
    // A word that is not horizontal is tried as a vertical one, so align="vcenter" works. "center"
    // is caught above and centres horizontally here, while setVAlign takes it as vertical.
    return setVAlign(align);
  }
  invalidate();
  return true;
}

bool Label::setVAlign(std::string_view align) {
  if (align == "top") {
    valign_ = VAlign::top;
  } else if (align == "vcenter" || align == "center") {
    valign_ = VAlign::center;
  } else if (align == "bottom") {
    valign_ = VAlign::bottom;
  } else {
    return false;
  }
  invalidate();
  return true;
}

void Label::setTextColor(uint32_t color) {
  if (textColor_ == color) return;
  textColor_ = color;
  invalidate();
}

void Label::setDisabledTextColor(uint32_t color) {
  if (disabledTextColor_ == color) return;
  disabledTextColor_ = color;
  invalidate();
}

void Label::setTextPadding(const Rect& padding) {
  if (textPadding_ == padding) return;
  textPadding_ = padding;
  invalidate();
}

void Label::setShowHtml(bool show) {
  if (showHtml_ == show) return;
  showHtml_ = show;
  invalidate();
}

void Label::setMultiline(bool multiline) {
  if (multiline_ == multiline) return;
  multiline_ = multiline;
  // Turning multiline on moves the text to the top, so order matters: valign="bottom" before
  // multiline="true" ends at the top, after it at the bottom. If multiline is already on, the
  // early return leaves the placement alone.
  if (multiline) valign_ = VAlign::top;
  invalidate();
}

void Label::setEndEllipsis(bool ellipsis) {
  if (ellipsis_ == ellipsis) return;
  ellipsis_ = ellipsis;
  invalidate();
}

uint32_t Label::currentTextColor() const {
  const WindowCore* w = window();
  if (!isEnabled()) {
    // 0 means no colour of its own, so the window's colour is used, or a fixed one while there is
    // no window. Opaque black has to be given as 0xFF000000.
    if (disabledTextColor_) return disabledTextColor_;
    return w ? w->disabledTextColor() : 0xFFA7A6AA;
  }
  if (textColor_) return textColor_;
  return w ? w->defaultTextColor() : 0xFF000000;
}

TextStyle Label::textStyle(uint32_t color) const {
  TextStyle style;
  const WindowCore* w = window();
  style.fonts = w ? &w->fonts() : nullptr;
  style.font = font_;
  style.color = color;
  style.markup = showHtml_;
  style.wrap = multiline_;
  style.ellipsis = ellipsis_;
  style.align = align_;
  style.valign = valign_;
  if (w) {
    style.linkColor = w->linkColor();
    style.linkHoverColor = w->linkHoverColor();
  }
  style.hoverLink = hoverLink_;
  return style;
}

TextLayout Label::layoutText() const { return TextLayout(text(), textStyle(currentTextColor()), textBox()); }

void Label::paintText(cairo_t* cr) {
  if (text().empty()) return;
  layoutText().paint(cr);
}

int Label::linkAt(Point p) const {
  // The plain search for "{a" spares texts without links a full layout on each mouse move.
  if (!showHtml_ || text().find("{a") == std::string::npos) return -1;
  return layoutText().linkAt(p);
}

std::vector<Rect> Label::linkRects(int link) const {
  if (!showHtml_) return {};
  return layoutText().linkRects(link);
}

bool Label::isFocusable() const {
  // "{a" alone does not prove a link, so the markup is parsed before the label takes the focus.
  return showHtml_ && text().find("{a") != std::string::npos && !parseMarkup(text()).links.empty();
}

bool Label::onKey(unsigned keyval, std::string_view) {
  if (!isFocusable() || !isEnabled()) return false;
  if (keyval != GDK_KEY_Return && keyval != GDK_KEY_KP_Enter && keyval != GDK_KEY_space) return false;
  notify("link", 0);
  return true;
}

void Label::onMouseMove(Point p) {
  const int link = linkAt(p);
  // Moves within the same link cause no repaint.
  if (link == hoverLink_) return;
  hoverLink_ = link;
  invalidate();
}

void Label::onMouseLeave() {
  if (hoverLink_ < 0) return;
  hoverLink_ = -1;
  invalidate();
}

// A press with another button, or beside the links, stores -1, so the release that follows raises
// nothing.
void Label::onMousePress(Point p, MouseButton button) { pressedLink_ = button == MouseButton::left ? linkAt(p) : -1; }

void Label::onMouseRelease(Point p, bool inside) {
  const int pressed = pressedLink_;
  // Cleared before notify, so one press raises at most one "link". Pressing link 0 and releasing
  // over link 1 raises nothing.
  pressedLink_ = -1;
  if (pressed >= 0 && inside && isEnabled() && linkAt(p) == pressed) notify("link", pressed);
}

} // namespace zk::kit
