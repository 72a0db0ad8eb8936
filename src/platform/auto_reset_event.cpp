#include "platform/auto_reset_event.h"

namespace zk::platform {

void AutoResetEvent::signal() {
  {
    const MutexLock lock(mutex_);
    signalled_ = true;
  }
  changed_.notifyOne();
}

void AutoResetEvent::wait() {
  const MutexLock lock(mutex_);
  while (!signalled_) changed_.wait(mutex_);
  signalled_ = false;
}

bool AutoResetEvent::waitFor(std::chrono::milliseconds timeout) {
  const MutexLock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!signalled_ && changed_.waitUntil(mutex_, deadline)) {
  }
  const bool signalled = signalled_;
  signalled_ = false;
  return signalled;
}

} // namespace zk::platform
