// A control that shows a text: the window's font of the given index,
// colour, alignment, text padding; one line by default, several with
// multiline="true". With showhtml="true" the text's inline markup is read,
// and its link runs raise "link" (wParam: the link's index) when clicked.
#pragma once

#include <optional>

#include "kit/control.h"
#include "kit/text_layout.h"

namespace zk::kit {

class Label : public Control {
public:
  Label();
  std::string_view className() const override { return "Label"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  int font() const { return font_; }
  void setFont(int font);
  // "left", "center", "right" (also "top", "vcenter", "bottom" for the
  // vertical placement).
  bool setAlign(std::string_view align);
  bool setVAlign(std::string_view align);
  uint32_t textColor() const { return textColor_; }
  void setTextColor(uint32_t color);
  void setDisabledTextColor(uint32_t color);
  const Rect& textPadding() const { return textPadding_; }
  void setTextPadding(const Rect& padding);
  bool showHtml() const { return showHtml_; }
  void setShowHtml(bool show);
  bool isMultiline() const { return multiline_; }
  void setMultiline(bool multiline);
  void setEndEllipsis(bool ellipsis);
  void setAutoCalcWidth(bool) {}

  // The text as laid out now (window coordinates).
  TextLayout layoutText() const;
  // Index of the link under p, -1 for none.
  int linkAt(Point p) const;
  std::vector<Rect> linkRects(int link) const;

  bool isInteractiveAt(Point p) const override { return linkAt(p) >= 0; }
  // A text with links takes the focus, so that the keyboard reaches them:
  // Enter or Space follows its first link.
  bool isFocusable() const override;
  bool onKey(unsigned keyval, std::string_view text) override;
  void onMouseMove(Point p) override;
  void onMouseLeave() override;
  void onMousePress(Point p, MouseButton button) override;
  void onMouseRelease(Point p, bool inside) override;

protected:
  void paintText(cairo_t* cr) override;
  // The colour of the text in the control's current state.
  virtual uint32_t currentTextColor() const;
  TextStyle textStyle(uint32_t color) const;
  Rect textBox() const { return rect().deflated(textPadding_); }
  void setDefaultAlignment(HAlign align, VAlign valign) {
    align_ = align;
    valign_ = valign;
  }

private:
  int font_ = -1;
  HAlign align_ = HAlign::left;
  VAlign valign_ = VAlign::center;
  uint32_t textColor_ = 0;
  uint32_t disabledTextColor_ = 0;
  Rect textPadding_{};
  bool showHtml_ = false;
  bool multiline_ = false;
  bool ellipsis_ = false;
  int hoverLink_ = -1;
  int pressedLink_ = -1;
};

// A multi-line label whose text starts at the top.
class Text : public Label {
public:
  Text();
  std::string_view className() const override { return "Text"; }
};

} // namespace zk::kit
