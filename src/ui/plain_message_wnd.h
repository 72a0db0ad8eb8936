// A plain notice with one OK button and no owner: a caption, a fixed text,
// nothing from the language files. Drawn with the message box's layout
// ("MessageBox.xml"), the exclamation icon, No hidden and Yes saying "OK";
// OK and the close button both close it.
//
// Threads: show() from any thread: the box runs modally on the main thread
// and show() returns once it is closed (the main loop, or a modal loop,
// must be running).
#pragma once

#include <string>

#include "kit/window_impl_base.h"

namespace zk::ui {

class PlainMessageWnd : public kit::WindowImplBase {
public:
  explicit PlainMessageWnd(std::string text) : text_(std::move(text)) {}

  // Shows the box and waits until it is closed; -1 when it could not be
  // built or nobody answered it (a headless host without a modal driver).
  static int show(kit::Host& host, const std::string& caption, const std::string& text);

  std::string windowClassName() const override { return "PLAINMESSAGE_UI_Frame"; }
  std::string skinFile() const override { return "MessageBox.xml"; }
  void InitWindow() override;
  void onClick(kit::Notification& notification) override;

private:
  const std::string text_;
};

} // namespace zk::ui
