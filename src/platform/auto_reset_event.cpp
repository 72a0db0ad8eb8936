/*
 * Pairs a mutex-guarded flag with a condition variable; several signals before a wait merge into
 * one.
 */
#include "platform/auto_reset_event.h"

namespace zk::platform {

void AutoResetEvent::signal() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  changed_.notify_one();
}

void AutoResetEvent::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

bool AutoResetEvent::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const bool signalled = changed_.wait_for(lock, timeout, [this] { return signalled_; });
  // After a time-out the flag is already false, so this changes nothing.
  signalled_ = false;
  return signalled;
}

} // namespace zk::platform
