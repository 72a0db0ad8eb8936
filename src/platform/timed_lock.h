// A lock whose taking may wait a bounded time (std::unique_lock and
// std::lock_guard work with it: it is TimedLockable). Waiting and taking are
// one step, so two threads never both hold it.
//
// Built on a mutex and a condition variable rather than on std::timed_mutex:
// the latter's timed wait (pthread_mutex_clocklock) is invisible to
// ThreadSanitizer, which then reports every release as wrong.
//
// Threads: any thread may take it; the holder releases it.
#pragma once

#include <chrono>

#include "platform/mutex.h"

namespace zk::platform {

class TimedLock {
public:
  void lock() {
    const MutexLock guard(mutex_);
    while (held_) released_.wait(mutex_);
    held_ = true;
  }

  bool try_lock() {
    const MutexLock guard(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
  }

  template <typename Rep, typename Period> bool try_lock_for(const std::chrono::duration<Rep, Period>& limit) {
    return try_lock_until(std::chrono::steady_clock::now() + limit);
  }

  template <typename Clock, typename Duration>
  bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
    const MutexLock guard(mutex_);
    while (held_ && released_.waitUntil(mutex_, deadline)) {
    }
    if (held_) return false;
    held_ = true;
    return true;
  }

  void unlock() {
    {
      const MutexLock guard(mutex_);
      held_ = false;
    }
    released_.notifyOne();
  }

private:
  Mutex mutex_;
  CondVar released_;
  bool held_ ZK_GUARDED_BY(mutex_) = false;
};

} // namespace zk::platform
