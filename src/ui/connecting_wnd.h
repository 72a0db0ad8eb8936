// The connecting window: a small window of the skin ("Connecting.xml") with
// the product's logo, the line "Connecting…" in the user's language and a
// Cancel button, shown at start while the product configuration is still on
// its way, so that a slow or silent service does not leave the user with
// nothing on the screen.
//
//   ConnectingWnd::showWhile(host, languageIndex,
//                            [&] { configuration.loadFromServer(); },
//                            [] { /* the user gave up: end the process */ });
//
// showWhile runs the work on a thread of its own. When the work is done
// within kGrace the window never appears (no flash when the service
// answers at once); otherwise it shows, centred and without an owner, and
// the loop runs (its own, nested) until the work is done; then the window
// goes. Cancel, or a close request of the window manager, calls cancelled
// on the main thread, which is expected not to return (the work cannot be
// interrupted: it keeps its own time-outs).
//
// Texts: the "connecting_page" group of the language file of languageIndex
// (language_table.h); its labels name the controls they fill. A language
// file without the group leaves the layout's English texts.
//
// Threads: showWhile and the window on the main thread, before the main
// loop runs or inside it; the work on its own thread, joined before
// showWhile returns.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "kit/window_impl_base.h"

namespace zk::ui {

class ConnectingWnd : public kit::WindowImplBase {
public:
  static constexpr std::chrono::milliseconds kGrace{200};
  static constexpr const char* kTitle = "Zendrik Setup";

  ConnectingWnd(int languageIndex, std::function<void()> cancelled);

  static void showWhile(kit::Host& host, int languageIndex, std::function<void()> work,
                        std::function<void()> cancelled);

  std::string windowClassName() const override { return "CONNECTING_UI_Frame"; }
  std::string skinFile() const override { return "Connecting.xml"; }
  void InitWindow() override;
  void onClick(kit::Notification& notification) override;
  bool onSysCommand(kit::SysCommand command) override;

private:
  const int languageIndex_;
  const std::function<void()> cancelled_;
};

} // namespace zk::ui
