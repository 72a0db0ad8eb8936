// The host without a display, for tests and the unattended mode. Windows
// are records (HeadlessWindow); timers run on the host's own time; posted
// tasks wait in a queue.
//
// Time: by default manual (tests): it moves only by advance(ms), and a loop
// with nothing to do jumps to the next timer. With setRealTime(true) it
// follows the process clock (zk::platform::clock()), for unattended runs.
//
// Driving it from a test (main thread):
//   runPending()        runs the posted tasks (and the tasks they post)
//   advance(ms)         moves time on, firing due timers in order (timers due
//                       at the same time in the order they were started)
//   runUntil(cond)      pumps tasks posted from other threads until cond
//   setModalDriver(fn)  fn(core) is called whenever a modal window waits
//                       with nothing to do; it answers it (clicks a button).
//                       A modal run that has no driver, no task and no timer
//                       ends with -1, as does one whose driver does nothing.
//   setFolderAnswer(v)  what chooseFolder answers (nullopt: cancelled)
//
// Threads: post() from any thread; the rest on the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "kit/headless_window.h"
#include "kit/host.h"

namespace zk::kit {

class HeadlessHost : public Host {
public:
  HeadlessHost();
  ~HeadlessHost() override;

  bool isHeadless() const override { return true; }
  std::unique_ptr<HostWindow> createWindow(WindowCore& core, HostWindow* owner, const WindowOptions& options) override;
  void post(std::function<void()> task) override;
  int run() override;
  void quit(int code) override;
  void runNested(NestedLoop& loop, WindowCore* modal) override;
  void endNested(NestedLoop& loop, int result) override;
  TimerId startTimer(uint32_t ms, std::function<void()> callback) override;
  void stopTimer(TimerId id) override;
  std::optional<std::string> chooseFolder(HostWindow* owner, std::string_view initial) override;
  Size screenSize() const override { return screen_; }

  // Test controls.
  int runPending();
  void advance(uint32_t ms);
  bool runUntil(const std::function<bool()>& condition);
  void setModalDriver(std::function<void(WindowCore&)> driver) { modalDriver_ = std::move(driver); }
  void setFolderAnswer(std::optional<std::string> answer) { folderAnswer_ = std::move(answer); }
  int folderRequests() const { return folderRequests_; }
  void setRealTime(bool real);
  void setScreenSize(Size size) { screen_ = size; }
  uint32_t now() const;
  bool quitRequested() const { return quit_; }
  int exitCode() const { return exitCode_; }
  int timerCount() const { return static_cast<int>(timers_.size()); }

protected:
  void showErrorBox(const std::string&) override {}

private:
  struct Timer {
    uint32_t period;
    uint32_t due;
    std::function<void()> callback;
  };
  // Fires the earliest timer due at or before `until`; false when none.
  bool fireOneDue(uint32_t until);
  // Waits (real time) until a task arrives or ms pass.
  void waitForTask(uint32_t ms);
  bool hasPending();
  // One step of a loop: tasks, due timers, or waiting; false when there
  // is nothing at all to wait for.
  bool step();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_; // guarded by mutex_

  std::map<TimerId, Timer> timers_;
  TimerId nextTimer_ = 1;
  bool realTime_ = false;
  uint32_t manualNow_ = 0;
  uint32_t realOrigin_ = 0;
  bool quit_ = false;
  int exitCode_ = 0;
  Size screen_{1024, 768};
  std::function<void(WindowCore&)> modalDriver_;
  std::optional<std::string> folderAnswer_;
  int folderRequests_ = 0;
  uint64_t activity_ = 0;
};

} // namespace zk::kit
