/*
 * Runs a window's life on top of a host: create builds the layout into a WindowCore, registers the
 * window under an id and makes the host window for that core. Control events come in through
 * notify and the dispatch table, system commands through onSysCommand, and both can lead to close.
 * Closing either ends the nested loop of a modal run or posts a task, and both ways finish in
 * destroyWindow. Posted work carries the id instead of a pointer, so it finds nothing once the
 * window is unregistered.
 */
#include "kit/window_impl_base.h"

#include <easylogging++.h>

#include "kit/layout_builder.h"
#include "kit/skin_package.h"

namespace zk::kit {

WindowImplBase::WindowImplBase() {
  // The lambda calls the virtual onClick when a click arrives, so a subclass's override is reached
  // although the base constructor binds the route.
  bindNotify("click", [this](Notification& n) { onClick(n); });
}

WindowImplBase::~WindowImplBase() {
  // Without a create, or after destroyWindow, there are no timers and the id is 0, so host_ is not
  // used here.
  for (const auto& [id, timer] : timers_) host_->stopTimer(timer);
  timers_.clear();
  if (id_) host_->unregisterWindow(id_);
  if (core_) core_->removeNotifyListener(this);
  hostWindow_.reset();
}

bool WindowImplBase::create(Host& host, WindowImplBase* owner, const WindowOptions& options) {
  host_ = &host;
  owner_ = owner;
  const std::string file = skinFile();
  const SkinPackage* package = host.package();
  BuiltLayout layout;
  BuildResult result = BuildResult::notFound;
  if (package) result = LayoutBuilder(*package).build(file, layout);
  if (result != BuildResult::ok) {
    const char* reason = !package             ? "no skin package"
                         : !package->isOpen() ? "the skin package cannot be read"
                                              : describe(result);
    std::string message =
        "cannot build the window " + windowClassName() + " from the layout \"" + file + "\" (" + reason + ")";
    if (result == BuildResult::notParsed && !layout.diagnostics.empty()) {
      message += ": " + layout.diagnostics.front().text();
    }
    host.failLayout(message);
    return false;
  }
  for (const LayoutDiagnostic& diagnostic : layout.diagnostics) {
    LOG(INFO) << " [Window Layout]: " << diagnostic.text();
  }
  core_ = std::make_unique<WindowCore>(package);
  core_->adopt(std::move(layout));
  core_->addNotifyListener(this);
  id_ = host.registerWindow(this);
  WindowOptions effective = options;
  // Either side can turn transparency on; neither can turn off what the other asked for.
  effective.transparent = effective.transparent || core_->spec().bkTrans;
  hostWindow_ = host.createWindow(*core_, owner ? owner->hostWindow() : nullptr, effective);
  core_->setHostWindow(hostWindow_.get());
  hostWindow_->setSysCommandHandler([this](SysCommand command) { sendSysCommand(command); });
  const Size size = core_->spec().size;
  hostWindow_->setBounds(Rect::fromSize(0, 0, size.width, size.height));
  InitWindow();
  return true;
}

// A second binding for the same type replaces the first, so binding "click" again cuts off
// onClick.
void WindowImplBase::bindNotify(std::string type, std::function<void(Notification&)> handler) {
  dispatch_[std::move(type)] = std::move(handler);
}

void WindowImplBase::notify(Notification& notification) {
  const auto found = dispatch_.find(notification.type);
  if (found != dispatch_.end()) found->second(notification);
}

// An override that does not call this version loses the close and minimise buttons.
void WindowImplBase::onClick(Notification& notification) {
  if (notification.senderName == "closebtn") {
    sendSysCommand(SysCommand::close);
  } else if (notification.senderName == "minbtn") {
    sendSysCommand(SysCommand::minimize);
  }
}

bool WindowImplBase::handleMessage(const WindowMessage&) { return false; }

bool WindowImplBase::onSysCommand(SysCommand command) {
  if (!hostWindow_) return false;
  switch (command) {
  case SysCommand::close: close(0); return true;
  case SysCommand::minimize: hostWindow_->minimize(); return true;
  case SysCommand::restore: hostWindow_->restore(); return true;
  }
  return false;
}

void WindowImplBase::sendSysCommand(SysCommand command) { onSysCommand(command); }

void WindowImplBase::onTimer(unsigned) {}

void WindowImplBase::showWindow(bool show, bool activate) {
  if (!hostWindow_) return;
  if (show) {
    hostWindow_->show(activate);
  } else {
    hostWindow_->hide();
  }
}

Rect WindowImplBase::windowRect() const { return hostWindow_ ? hostWindow_->bounds() : Rect{}; }

void WindowImplBase::moveWindow(const Rect& rect) {
  if (!hostWindow_) return;
  hostWindow_->setBounds(rect);
  core_->setClientSize({rect.width(), rect.height()});
}

void WindowImplBase::resizeClient(int width, int height) {
  const Rect now = windowRect();
  moveWindow(Rect::fromSize(now.left, now.top, width, height));
}

void WindowImplBase::centerWindow() {
  if (!hostWindow_) return;
  const Rect now = windowRect();
  Rect area{0, 0, host_->screenSize().width, host_->screenSize().height};
  if (owner_ && owner_->hostWindow() && owner_->hostWindow()->isShown() && !owner_->hostWindow()->isMinimized()) {
    area = owner_->windowRect();
  }
  // Centres on the owner when it is shown and not minimised, else on the screen. A 600 wide window
  // on a 1920 screen gets left 660; over a 600 wide owner at 1500 it gets 1500, which the clamp
  // pulls back to 1320.
  const int left = area.left + (area.width() - now.width()) / 2;
  const int top = area.top + (area.height() - now.height()) / 2;
  const Size screen = host_->screenSize();
  // Keep the window on the screen.
  const int x = std::clamp(left, 0, std::max(0, screen.width - now.width()));
  // The inner max keeps the upper bound at 0 or more, as std::clamp requires; a window larger than
  // the screen then starts at 0.
  const int y = std::clamp(top, 0, std::max(0, screen.height - now.height()));
  moveWindow(Rect::fromSize(x, y, now.width(), now.height()));
}

// The loop lives on this stack frame, and modal_ lets close reach it while runNested blocks. The
// answer is -1 when there is no window or it is already running modally.
int WindowImplBase::showModal() {
  if (!hostWindow_ || modal_) return -1;
  NestedLoop loop;
  modal_ = &loop;
  HostWindow* ownerWindow = owner_ ? owner_->hostWindow() : nullptr;
  // Remembered so that an owner which was already disabled, for example by an outer modal run,
  // stays disabled afterwards.
  const bool ownerWasEnabled = ownerWindow && ownerWindow->isEnabled();
  if (ownerWindow) ownerWindow->setEnabled(false);
  if (!hostWindow_->isShown()) hostWindow_->show(true);
  host_->runNested(loop, core_.get());
  modal_ = nullptr;
  // The owner may have gone while the box was open.
  if (ownerWindow && ownerWasEnabled && owner_->hostWindow() == ownerWindow) ownerWindow->setEnabled(true);
  const int result = loop.result;
  destroyWindow();
  return result;
}

void WindowImplBase::close(int result) {
  if (!hostWindow_ || closing_) return;
  if (modal_) {
    // Stays set until destroyWindow clears it, so a second close cannot replace the first result.
    // showModal takes the window down once runNested returns.
    closing_ = true;
    host_->endNested(*modal_, result);
    return;
  }
  closing_ = true;
  hostWindow_->hide();
  // Taken down from the loop, never inside the handler that asked.
  host_->post([host = host_, id = id_.load()] {
    if (WindowImplBase* window = host->findWindow(id)) window->destroyWindow();
  });
}

void WindowImplBase::destroyWindow() {
  if (!hostWindow_) return;
  for (const auto& [id, timer] : timers_) host_->stopTimer(timer);
  timers_.clear();
  // Unregistering comes before the window is freed, so tasks still queued under the old id are
  // dropped. The core stays, without a host window, and onFinalMessage runs last, on the reset
  // state.
  host_->unregisterWindow(id_);
  id_ = 0;
  hostWindow_->hide();
  core_->setHostWindow(nullptr);
  hostWindow_.reset();
  closing_ = false;
  onFinalMessage();
}

void WindowImplBase::postMessage(uint32_t id, int64_t wParam, int64_t lParam) {
  if (!host_) return;
  host_->post([host = host_, window = id_.load(), message = WindowMessage{id, wParam, lParam}] {
    if (WindowImplBase* target = host->findWindow(window)) target->handleMessage(message);
  });
}

void WindowImplBase::setTimer(unsigned id, uint32_t ms) {
  if (!host_) return;
  if (!host_->isMainThread()) {
    host_->post([host = host_, window = id_.load(), id, ms] {
      if (WindowImplBase* target = host->findWindow(window)) target->setTimer(id, ms);
    });
    return;
  }
  if (!hostWindow_) return;
  // Stops a running timer of this id first; overwriting its map entry would lose the handle needed
  // to stop it.
  killTimer(id);
  timers_[id] = host_->startTimer(ms, [this, id] { onTimer(id); });
}

void WindowImplBase::killTimer(unsigned id) {
  if (!host_) return;
  if (!host_->isMainThread()) {
    host_->post([host = host_, window = id_.load(), id] {
      if (WindowImplBase* target = host->findWindow(window)) target->killTimer(id);
    });
    return;
  }
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  host_->stopTimer(found->second);
  timers_.erase(found);
}

void WindowImplBase::setIcon(std::string_view imageName) {
  if (!hostWindow_) return;
  if (cairo_surface_t* icon = core_->images().get(imageName)) hostWindow_->setIcon(icon);
}

} // namespace zk::kit
