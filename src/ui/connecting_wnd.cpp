/*
 * Keeps a small window responsive while slow work runs elsewhere. waitFor puts the work on a
 * worker thread and runs a nested loop on the caller's, which the worker ends by a posted task.
 * The Cancel button and the close request both lead to the same callback.
 */
#include "ui/connecting_wnd.h"

#include <memory>
#include <thread>

#include "kit/control.h"
#include "language/language_file.h"

namespace zk::ui {

bool ConnectingWnd::open(kit::Host& host, int languageIndex) {
  languageIndex_ = languageIndex;
  if (!create(host, nullptr, {kTitle})) return false;
  centerWindow();
  showWindow(true, true);
  return true;
}

void ConnectingWnd::waitFor(const std::function<void()>& work) {
  if (!isCreated()) {
    work();
    return;
  }
  // The work's last task ends the loop; it is posted to the loop, so it
  // cannot run before the loop does.
  auto loop = std::make_shared<kit::NestedLoop>();
  kit::Host& loopHost = host();
  // work can be captured by reference because the join below outlasts its use; the loop is shared
  // so that the posted task also keeps it alive.
  std::thread worker([&work, &loopHost, loop] {
    work();
    loopHost.post([&loopHost, loop] { loopHost.endNested(*loop, 0); });
  });
  loopHost.runNested(*loop, &core());
  worker.join();
}

void ConnectingWnd::InitWindow() {
  language::LanguageFile file;
  if (host().package() == nullptr ||
      language::readLanguageFile(*host().package(), languageIndex_, file) != language::LanguageFileResult::ok ||
      !file.connectingPage) {
    return;
  }
  for (const language::LanguageLabel& label : *file.connectingPage) {
    if (kit::Control* control = findControl(label.name)) control->setText(label.text);
  }
}

void ConnectingWnd::onClick(kit::Notification& notification) {
  if (notification.senderName == "connecting_cancel" && cancelled_) cancelled_();
}

bool ConnectingWnd::onSysCommand(kit::SysCommand command) {
  if (command == kit::SysCommand::close) {
    if (cancelled_) cancelled_();
    // Reports the request as handled without passing it to the base class.
    return true;
  }
  return WindowImplBase::onSysCommand(command);
}

} // namespace zk::ui
