// The connecting window: a small window of the skin ("Connecting.xml") with
// the product's logo, the line "Connecting…" in the user's language and a
// Cancel button. The window run shows it as the first thing on the screen,
// before the main window is built, and keeps it up while the product
// configuration is on its way, so that a slow or silent service does not
// leave the user with nothing on the screen for a minute.
//
//   ConnectingWnd connecting([] { /* the user gave up: end the process */ });
//   connecting.open(host, languageIndex);          // on the screen at once
//   ... building the main window:
//   connecting.waitFor([&] { configuration.loadFromServer(); });
//   ... main window shown, then connecting.dismiss();
//
// waitFor runs the work on a thread of its own and runs the loop (nested)
// until the work is done, so the window paints and answers meanwhile.
// Cancel, or a close request of the window manager, calls cancelled on the
// main thread, which is expected not to return (the work cannot be cut
// short: it keeps its own time-outs).
//
// Texts: the "connecting_page" group of the language file of languageIndex
// (language_table.h); its labels name the controls they fill. A language
// file without the group leaves the layout's English texts.
//
// Threads: everything on the main thread, before the main loop runs or
// inside it; the work on its own thread, joined before waitFor returns.
#pragma once

#include <functional>
#include <string>

#include "kit/window_impl_base.h"

namespace zk::ui {

class ConnectingWnd : public kit::WindowImplBase {
public:
  // Not the main window's title, so that nothing mistakes one for the other.
  static constexpr const char* kTitle = "Zendrik Setup: connecting";

  explicit ConnectingWnd(std::function<void()> cancelled) : cancelled_(std::move(cancelled)) {}

  // Builds, centres and shows the window; false when it cannot be built.
  bool open(kit::Host& host, int languageIndex);
  // Runs work to its end while the loop runs; without an open window, just
  // runs it.
  void waitFor(const std::function<void()>& work);
  // Takes the window off the screen.
  void dismiss() { showWindow(false, false); }

  std::string windowClassName() const override { return "CONNECTING_UI_Frame"; }
  std::string skinFile() const override { return "Connecting.xml"; }
  void InitWindow() override;
  void onClick(kit::Notification& notification) override;
  bool onSysCommand(kit::SysCommand command) override;

private:
  const std::function<void()> cancelled_;
  int languageIndex_ = 0;
};

} // namespace zk::ui
