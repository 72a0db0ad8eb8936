// The host with real windows: GTK 3 on the display of the environment.
// Tasks posted from any thread join one queue that the main loop drains in
// order, one task per pass, so that tasks keep running while one of them sits
// in a nested loop; timers are GLib timeouts whose periods go through the process clock.
//
// Threads: create, run and use on the main thread; post() from any thread.
#pragma once

#include <deque>
#include <mutex>

#include "kit/host.h"

namespace zk::kit {

class GtkHost : public Host {
public:
  // Null when no display can be opened (gtk_init_check fails).
  static std::unique_ptr<GtkHost> create();
  ~GtkHost() override;

  bool isHeadless() const override { return false; }
  std::unique_ptr<HostWindow> createWindow(WindowCore& core, HostWindow* owner, const WindowOptions& options) override;
  void post(std::function<void()> task) override;
  int run() override;
  void quit(int code) override;
  void runNested(NestedLoop& loop, WindowCore* modal) override;
  void endNested(NestedLoop& loop, int result) override;
  TimerId startTimer(uint32_t ms, std::function<void()> callback) override;
  void stopTimer(TimerId id) override;
  std::optional<std::string> chooseFolder(HostWindow* owner, std::string_view initial) override;
  Size screenSize() const override;

protected:
  void showErrorBox(const std::string& message) override;

private:
  GtkHost();
  static int drain(void* self);

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_; // guarded by mutex_
  bool drainScheduled_ = false;             // guarded by mutex_
  void* mainLoop_ = nullptr;                // GMainLoop of run()
  int exitCode_ = 0;
  bool quit_ = false;
};

} // namespace zk::kit
