// The base of every window of the installer (main window, message box,
// waiting window). A subclass names its class, skin folder and layout file,
// binds its controls in InitWindow and reacts to notifications, messages,
// timers and system commands:
//
//   class MyWnd : public zk::kit::WindowImplBase {
//     std::string windowClassName() const override { return "MY_UI_Frame"; }
//     std::string skinFile() const override { return "MyWnd.xml"; }
//     void InitWindow() override { ok_ = findControl<Button>("btn_ok"); }
//     void onClick(Notification& n) override { if (n.senderName == "btn_ok") close(1); }
//   };
//   MyWnd window;
//   window.create(host, nullptr, {"My Window"});   // builds the layout, runs InitWindow
//   window.centerWindow(); window.showWindow();
//   int answer = window.showModal();               // or host.run() for the main window
//
// Notifications: notify() sees every notification first; by default it
// hands it to the dispatch table (notification type -> handler), which
// routes "click" to onClick. Subclasses add routes with bindNotify.
//
// Messages: postMessage may be called from any thread; the message reaches
// handleMessage on the main thread in order (a message for a window that is
// gone is dropped). Timers by id call onTimer on the main thread.
//
// Modal run: showModal disables the owner, runs a nested loop until close()
// and answers close's result; modal runs nest.
//
// Lifetime: the object must outlive its window; close() ends a modal run at
// once and takes the window down from the main loop (never inside the
// notification that asked for it); onFinalMessage runs when it is gone.
//
// Threads: everything but postMessage on the main thread. To show a modal
// window from another thread, use runOnMainAndWait (host.h).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kit/host.h"
#include "kit/notification.h"
#include "kit/window_core.h"
#include "kit/window_message.h"

namespace zk::kit {

class WindowImplBase : public NotifyListener {
public:
  WindowImplBase();
  ~WindowImplBase() override;
  WindowImplBase(const WindowImplBase&) = delete;
  WindowImplBase& operator=(const WindowImplBase&) = delete;

  // Identity, given to the kit.
  virtual std::string windowClassName() const = 0;
  virtual std::string skinFolder() const { return "skin\\"; }
  virtual std::string skinFile() const = 0;

  // Builds the layout from the host's package, makes the host window (at
  // the layout's size, hidden) and runs InitWindow. A layout that cannot be
  // built stops the program (Host::failLayout); false when the host's
  // failure handler returned instead.
  bool create(Host& host, WindowImplBase* owner, const WindowOptions& options);
  bool isCreated() const { return hostWindow_ != nullptr; }

  // Called once the layout is built and attached.
  virtual void InitWindow() {}
  // Every notification comes here first.
  void notify(Notification& notification) override;
  virtual void onClick(Notification& notification);
  // The message hook; true when handled.
  virtual bool handleMessage(const WindowMessage& message);
  // System commands; the default closes, minimises, restores. True when
  // handled.
  virtual bool onSysCommand(SysCommand command);
  virtual void onTimer(unsigned id);
  // The window is gone (after close).
  virtual void onFinalMessage() {}

  // Window operations.
  void showWindow(bool show = true, bool activate = true);
  void centerWindow();
  Rect windowRect() const;
  void moveWindow(const Rect& rect);
  // Client size; keeps the left and top edge.
  void resizeClient(int width, int height);
  int showModal();
  void close(int result = 0);
  bool isModal() const { return modal_ != nullptr; }
  void sendSysCommand(SysCommand command);
  void setIcon(std::string_view imageName);

  // From any thread.
  void postMessage(uint32_t id, int64_t wParam = 0, int64_t lParam = 0);
  // Timers by id (a second setTimer with the same id restarts it). From
  // another thread the call is posted to the main thread.
  void setTimer(unsigned id, uint32_t ms);
  void killTimer(unsigned id);
  bool hasTimer(unsigned id) const { return timers_.count(id) != 0; }

  // Controls.
  Control* findControl(std::string_view name) const { return core_ ? core_->findControl(name) : nullptr; }
  template <class T> T* findControl(std::string_view name) const { return core_ ? core_->find<T>(name) : nullptr; }
  WindowCore& core() { return *core_; }
  const WindowCore& core() const { return *core_; }
  Host& host() const { return *host_; }
  HostWindow* hostWindow() const { return hostWindow_.get(); }
  WindowImplBase* owner() const { return owner_; }
  int windowId() const { return id_.load(); }

protected:
  // The dispatch table: notifications of that type go to handler.
  void bindNotify(std::string type, std::function<void(Notification&)> handler);

private:
  void destroyWindow();

  Host* host_ = nullptr;
  WindowImplBase* owner_ = nullptr;
  std::atomic<int> id_{0}; // read by postMessage on any thread
  std::unique_ptr<WindowCore> core_;
  std::unique_ptr<HostWindow> hostWindow_;
  std::map<std::string, std::function<void(Notification&)>> dispatch_;
  std::map<unsigned, Host::TimerId> timers_;
  NestedLoop* modal_ = nullptr;
  bool closing_ = false;
};

} // namespace zk::kit
