// The two hosts of the kit behind one interface: the GTK host (real
// windows) and the headless host (no display: tests and the unattended
// mode). Controllers use only this interface and WindowImplBase, so they run
// unchanged on both.
//
// Threads: the thread that makes the host is its main thread. post() may be
// called from any thread; everything else only on the main thread. Tasks
// posted from one thread run in the order they were posted.
//
// Ownership: the host outlives its windows. createWindow hands the host
// window to the caller (WindowImplBase), which destroys it before the core.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

#include "kit/geometry.h"
#include "kit/window_message.h"

namespace zk::kit {

class SkinPackage;
class WindowCore;
class WindowImplBase;

// The platform side of one window: a real top-level window or a headless
// record of one. Coordinates are screen pixels; windows have no frame, so
// the bounds are the client area.
class HostWindow {
public:
  virtual ~HostWindow() = default;
  virtual void show(bool activate) = 0;
  virtual void hide() = 0;
  virtual bool isShown() const = 0;
  virtual Rect bounds() const = 0;
  virtual void setBounds(const Rect& bounds) = 0;
  virtual void invalidate(const Rect& rect) = 0;
  virtual void minimize() = 0;
  virtual void restore() = 0;
  virtual bool isMinimized() const = 0;
  // A disabled window takes no input (the owner of a modal window).
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
  virtual void setTitle(std::string_view title) = 0;
  virtual void setIcon(cairo_surface_t* icon) = 0;
  // The core laid its controls out again: native fields follow.
  virtual void layoutChanged() = 0;
  // Paints pending changes at once (animation frames drawn inside a handler).
  virtual void paintNow() = 0;
  // Where system commands from the platform go (a close request of the
  // window manager, for example).
  virtual void setSysCommandHandler(std::function<void(SysCommand)> handler) = 0;
};

struct WindowOptions {
  std::string title;
  // Per-pixel transparency (the waiting window).
  bool transparent = false;
};

// A nested run of the loop, for a modal window.
struct NestedLoop {
  bool done = false;
  int result = 0;
  void* impl = nullptr;
};

class Host {
public:
  Host();
  virtual ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  virtual bool isHeadless() const = 0;
  virtual std::unique_ptr<HostWindow> createWindow(WindowCore& core, HostWindow* owner,
                                                   const WindowOptions& options) = 0;

  // Runs task on the main thread, after the tasks posted before it. Safe
  // from any thread; a task posted after the host stopped never runs.
  virtual void post(std::function<void()> task) = 0;
  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // The main loop, until quit(code); answers code.
  virtual int run() = 0;
  virtual void quit(int code) = 0;
  // A nested loop until endNested(loop); modal is the window it serves.
  virtual void runNested(NestedLoop& loop, WindowCore* modal) = 0;
  virtual void endNested(NestedLoop& loop, int result) = 0;

  // Timers: callback every ms clock milliseconds until stopped.
  using TimerId = unsigned;
  virtual TimerId startTimer(uint32_t ms, std::function<void()> callback) = 0;
  virtual void stopTimer(TimerId id) = 0;

  // The folder dialog; nullopt when cancelled.
  virtual std::optional<std::string> chooseFolder(HostWindow* owner, std::string_view initial) = 0;
  virtual Size screenSize() const = 0;

  // The skin package windows build from. Not owned.
  void setPackage(const SkinPackage* package) { package_ = package; }
  const SkinPackage* package() const { return package_; }

  // A layout that cannot be built stops the program: the message goes to
  // the log and standard error, a message box shows it where a display
  // exists, and the process ends with exit code 1. Tests replace the ending.
  void failLayout(const std::string& message);
  void setLayoutFailureHandler(std::function<void(const std::string&)> handler) { layoutFailure_ = std::move(handler); }

  // Window registry, for messages posted by window id (main thread).
  int registerWindow(WindowImplBase* window);
  void unregisterWindow(int id);
  WindowImplBase* findWindow(int id) const;

protected:
  // Shows message in a box; headless hosts show nothing.
  virtual void showErrorBox(const std::string& message) = 0;

private:
  std::thread::id mainThread_;
  const SkinPackage* package_ = nullptr;
  std::function<void(const std::string&)> layoutFailure_;
  std::map<int, WindowImplBase*> windows_;
  int nextWindowId_ = 1;
};

// Runs fn on the main thread and waits for its result. On the main thread
// it runs at once; from another thread it is posted, and the caller waits
// until the main loop has run it (the main loop must be running).
template <class F> auto runOnMainAndWait(Host& host, F fn) -> decltype(fn()) {
  using Result = decltype(fn());
  if (host.isMainThread()) return fn();
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  host.post([promise, fn = std::move(fn)]() mutable {
    if constexpr (std::is_void_v<Result>) {
      fn();
      promise->set_value();
    } else {
      promise->set_value(fn());
    }
  });
  return future.get();
}

} // namespace zk::kit
