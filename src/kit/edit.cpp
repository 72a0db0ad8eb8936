/*
 * Keeps the label's text and the native field's text equal, and paints the state image and
 * password dots. Text set by code goes through setText to both without a notification; typing in
 * the native field arrives through textFromNative, and keys handled here go through changeByUser,
 * and these two raise "textchanged". Each path first compares with the current text, so setting an
 * equal text changes and reports nothing.
 */
#include "kit/edit.h"

#include <gdk/gdkkeysyms.h>

#include "kit/native_edit.h"

namespace zk::kit {

namespace {

// Bytes of the last UTF-8 character of text.
size_t lastCharacterLength(const std::string& text) {
  size_t n = 1;
  while (n < text.size() && (static_cast<unsigned char>(text[text.size() - n]) & 0xC0) == 0x80) ++n;
  return std::min(n, text.size());
}

size_t characterCount(std::string_view text) {
  // Counts the bytes that begin a character; the three bytes 61 C3 A9 count as 2.
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

} // namespace

Edit::Edit() { setTextPadding({4, 0, 4, 0}); }

const AttributeTable& Edit::classAttributes() {
  static const AttributeTable table(&Label::classAttributes(),
                                    {
                                        {"readonly", boolAttribute(&Edit::setReadOnly)},
                                        {"password", boolAttribute(&Edit::setPassword)},
                                        {"maxchar", intAttribute(&Edit::setMaxChars)},
                                        {"normalimage", imageAttribute(&Edit::setNormalImage)},
                                        {"hotimage", imageAttribute(&Edit::setHotImage)},
                                        {"focusedimage", imageAttribute(&Edit::setFocusedImage)},
                                        {"disabledimage", imageAttribute(&Edit::setDisabledImage)},
                                        {"nativebkcolor", colorAttribute(&Edit::setNativeBkColor)},
                                    });
  return table;
}

bool Edit::setImage(ImageAttribute& slot, std::string_view image) {
  if (slot.text == image) return true;
  // A failed assign returns false and asks for no repaint.
  if (!slot.assign(image)) return false;
  invalidate();
  return true;
}

void Edit::setText(std::string_view text) {
  if (text == this->text()) return;
  Label::setText(text);
  if (native_) native_->setText(text);
}

void Edit::setReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  if (native_) native_->setReadOnly(readOnly);
}

void Edit::setPassword(bool password) {
  if (password_ == password) return;
  password_ = password;
  invalidate();
}

void Edit::setMaxChars(int count) { maxChars_ = count; }

void Edit::attachNative(NativeEdit* native) {
  native_ = native;
  // A newly attached field starts from the control's state; null only detaches.
  if (native_) {
    native_->setText(text());
    native_->setReadOnly(readOnly_);
  }
}

// Does not write back to the native field, which already holds this text.
void Edit::textFromNative(std::string_view text) {
  if (text == this->text()) return;
  Label::setText(text);
  notify("textchanged");
}

void Edit::changeByUser(std::string text) {
  if (text == this->text()) return;
  // Both texts are updated before the notification, so a listener reads the new one.
  Label::setText(text);
  if (native_) native_->setText(text);
  notify("textchanged");
}

void Edit::onMouseEnter() {
  hot_ = true;
  invalidate();
}

void Edit::onMouseLeave() {
  hot_ = false;
  invalidate();
}

void Edit::onFocus(bool focused) {
  focused_ = focused;
  // GtkNativeEdit::focus does nothing when its entry already has the focus, so focus that began
  // there is not grabbed again.
  if (focused && native_) native_->focus();
  invalidate();
}

bool Edit::onKey(unsigned keyval, std::string_view text) {
  if (readOnly_ || !isEnabled()) return false;
  std::string now = this->text();
  if (keyval == GDK_KEY_BackSpace) {
    // On empty text BackSpace is still consumed, but changeByUser sees no difference and raises
    // nothing.
    if (!now.empty()) now.erase(now.size() - lastCharacterLength(now));
    changeByUser(std::move(now));
    return true;
  }
  // The cast matters where char is signed: lead bytes of non-ASCII characters would be negative
  // and fail the test.
  const bool printable = !text.empty() && static_cast<unsigned char>(text.front()) >= 0x20 && text.front() != 0x7F;
  if (!printable) return false;
  // A full field swallows the key: at the default limit of 255, one more character makes 256 and
  // is dropped, yet counts as handled.
  if (static_cast<int>(characterCount(now) + characterCount(text)) > maxChars_) return true;
  changeByUser(now + std::string(text));
  return true;
}

void Edit::paintStatusImage(cairo_t* cr) {
  // Disabled wins over focused, and focused over hot. The normal image follows as the fallback
  // when the chosen one is empty or cannot be drawn.
  const ImageAttribute* order[] = {!isEnabled() ? &disabledImage_
                                   : focused_   ? &focusedImage_
                                   : hot_       ? &hotImage_
                                                : &normalImage_,
                                   &normalImage_};
  for (const ImageAttribute* image : order) {
    if (!image->empty() && drawImage(cr, *image)) break;
  }
  Label::paintStatusImage(cr);
}

void Edit::paintText(cairo_t* cr) {
  if (!password_) {
    Label::paintText(cr);
    return;
  }
  std::string dots;
  // One dot for each character, not each byte.
  for (size_t i = 0; i < characterCount(text()); ++i) dots += "\u2022";
  TextLayout(dots, textStyle(currentTextColor()), textBox()).paint(cr);
}

} // namespace zk::kit
