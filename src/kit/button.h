// A label that can be pressed: images and text colours for the normal, hot
// (under the mouse), pushed, focused and disabled states, usually cut from
// one strip with source rectangles. A press and release over it, or Enter or
// Space while it has the focus, raise "click".
#pragma once

#include "kit/label.h"

namespace zk::kit {

class Button : public Label {
public:
  Button();
  std::string_view className() const override { return "Button"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  bool setNormalImage(std::string_view image) { return setStateImage(normalImage_, image); }
  bool setHotImage(std::string_view image) { return setStateImage(hotImage_, image); }
  bool setPushedImage(std::string_view image) { return setStateImage(pushedImage_, image); }
  bool setFocusedImage(std::string_view image) { return setStateImage(focusedImage_, image); }
  bool setDisabledImage(std::string_view image) { return setStateImage(disabledImage_, image); }
  void setHotTextColor(uint32_t color);
  void setPushedTextColor(uint32_t color);
  void setFocusedTextColor(uint32_t color);
  void setHotBkColor(uint32_t color);

  bool isHot() const { return hot_; }
  bool isPushed() const { return pushed_; }
  bool isFocused() const { return focused_; }

  // What a click does: raises "click". Options also change their state.
  virtual void activate();

  bool isInteractiveAt(Point) const override { return true; }
  bool isFocusable() const override { return true; }
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onMousePress(Point p, MouseButton button) override;
  void onMouseRelease(Point p, bool inside) override;
  bool onKey(unsigned keyval, std::string_view text) override;
  void onFocus(bool focused) override;

protected:
  void paintBackground(cairo_t* cr) override;
  void paintStatusImage(cairo_t* cr) override;
  uint32_t currentTextColor() const override;
  bool setStateImage(ImageAttribute& slot, std::string_view image);
  // Draws the first of the images that exists (state order).
  void drawFirst(cairo_t* cr, std::initializer_list<const ImageAttribute*> images);

  ImageAttribute normalImage_;
  ImageAttribute hotImage_;
  ImageAttribute pushedImage_;
  ImageAttribute focusedImage_;
  ImageAttribute disabledImage_;

private:
  uint32_t hotTextColor_ = 0;
  uint32_t pushedTextColor_ = 0;
  uint32_t focusedTextColor_ = 0;
  uint32_t hotBkColor_ = 0;
  bool hot_ = false;
  bool pushed_ = false;
  bool focused_ = false;
};

} // namespace zk::kit
