// A one-line text field. On the GTK host a native field lies over its
// rectangle and the user types there; the control keeps the text in step
// and raises "textchanged" for every change the user makes. On the headless
// host the focused Edit takes keys itself (printable text, BackSpace).
#pragma once

#include "kit/label.h"

namespace zk::kit {

class NativeEdit;

class Edit : public Label {
public:
  Edit();
  std::string_view className() const override { return "Edit"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  void setText(std::string_view text) override;
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);
  bool isPassword() const { return password_; }
  void setPassword(bool password);
  int maxChars() const { return maxChars_; }
  void setMaxChars(int count);
  bool setNormalImage(std::string_view image) { return setImage(normalImage_, image); }
  bool setHotImage(std::string_view image) { return setImage(hotImage_, image); }
  bool setFocusedImage(std::string_view image) { return setImage(focusedImage_, image); }
  bool setDisabledImage(std::string_view image) { return setImage(disabledImage_, image); }
  void setNativeBkColor(uint32_t color) { nativeBkColor_ = color; }
  uint32_t nativeBkColor() const { return nativeBkColor_; }

  // The host's field (null: none). Called by the host window.
  void attachNative(NativeEdit* native);
  NativeEdit* native() const { return native_; }
  // The user changed the text in the native field.
  void textFromNative(std::string_view text);
  // Where the native field goes: the rectangle less the text padding.
  Rect nativeRect() const { return textBox(); }

  bool isInteractiveAt(Point) const override { return true; }
  bool isFocusable() const override { return true; }
  void onMouseEnter() override;
  void onMouseLeave() override;
  bool onKey(unsigned keyval, std::string_view text) override;
  void onFocus(bool focused) override;

protected:
  void paintStatusImage(cairo_t* cr) override;
  void paintText(cairo_t* cr) override;

private:
  bool setImage(ImageAttribute& slot, std::string_view image);
  void changeByUser(std::string text);

  bool readOnly_ = false;
  bool password_ = false;
  int maxChars_ = 255;
  bool hot_ = false;
  bool focused_ = false;
  uint32_t nativeBkColor_ = 0xFFFFFFFF;
  NativeEdit* native_ = nullptr;
  ImageAttribute normalImage_;
  ImageAttribute hotImage_;
  ImageAttribute focusedImage_;
  ImageAttribute disabledImage_;
};

} // namespace zk::kit
