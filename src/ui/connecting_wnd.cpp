#include "ui/connecting_wnd.h"

#include <future>
#include <memory>
#include <thread>

#include "Common/language_file.h"
#include "kit/control.h"

namespace zk::ui {

namespace {

// What the work's end and the loop share; the work's last task may run
// after showWhile returned (when no loop was needed), so it is shared.
struct Wait {
  kit::NestedLoop loop;
  bool looping = false; // main thread
};

} // namespace

ConnectingWnd::ConnectingWnd(int languageIndex, std::function<void()> cancelled)
    : languageIndex_(languageIndex), cancelled_(std::move(cancelled)) {}

void ConnectingWnd::showWhile(kit::Host& host, int languageIndex, std::function<void()> work,
                              std::function<void()> cancelled) {
  auto wait = std::make_shared<Wait>();
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&host, wait, work = std::move(work), done = std::move(done)]() mutable {
    work();
    done.set_value();
    host.post([&host, wait] {
      if (wait->looping) host.endNested(wait->loop, 0);
    });
  });
  if (finished.wait_for(kGrace) == std::future_status::ready) {
    worker.join();
    return;
  }
  ConnectingWnd window(languageIndex, std::move(cancelled));
  if (window.create(host, nullptr, {kTitle})) {
    window.centerWindow();
    window.showWindow(true, true);
    // The work's task that ends the loop is posted to it, so it cannot
    // have run yet: the loop always sees it.
    wait->looping = true;
    host.runNested(wait->loop, &window.core());
    wait->looping = false;
    window.showWindow(false, false);
  }
  worker.join();
}

void ConnectingWnd::InitWindow() {
  installer::LanguageFile file;
  if (host().package() == nullptr ||
      installer::readLanguageFile(*host().package(), languageIndex_, file) != installer::LanguageFileResult::ok ||
      !file.connectingPage) {
    return;
  }
  for (const installer::LanguageLabel& label : *file.connectingPage) {
    if (kit::Control* control = findControl(label.name)) control->setText(label.text);
  }
}

void ConnectingWnd::onClick(kit::Notification& notification) {
  if (notification.senderName == "connecting_cancel" && cancelled_) cancelled_();
}

bool ConnectingWnd::onSysCommand(kit::SysCommand command) {
  if (command == kit::SysCommand::close) {
    if (cancelled_) cancelled_();
    return true;
  }
  return WindowImplBase::onSysCommand(command);
}

} // namespace zk::ui
