// A lock whose taking may wait a bounded time (std::unique_lock and
// std::lock_guard work with it: it is TimedLockable). Waiting and taking are
// one step, so two threads never both hold it.
//
// Built on a mutex and a condition variable rather than on std::timed_mutex:
// the latter's timed wait (pthread_mutex_clocklock) is invisible to
// ThreadSanitizer, which then reports every release as wrong.
//
// The analysis of platform/thread_annotations.h knows it as a lock; a holder
// that took it with one of the try_lock calls lets TimedLockHeld release it.
//
// Threads: any thread may take it; the holder releases it.
#pragma once

#include <chrono>

#include "platform/mutex.h"

namespace zk::platform {

class ZK_CAPABILITY("mutex") TimedLock {
public:
  void lock() ZK_ACQUIRE() {
    const MutexLock guard(mutex_);
    while (held_) released_.wait(mutex_);
    held_ = true;
  }

  bool try_lock() ZK_TRY_ACQUIRE(true) {
    const MutexLock guard(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
  }

  template <typename Rep, typename Period> bool try_lock_for(const std::chrono::duration<Rep, Period>& limit)
      ZK_TRY_ACQUIRE(true) {
    return try_lock_until(std::chrono::steady_clock::now() + limit);
  }

  template <typename Clock, typename Duration>
  bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) ZK_TRY_ACQUIRE(true) {
    const MutexLock guard(mutex_);
    while (held_ && released_.waitUntil(mutex_, deadline)) {
    }
    if (held_) return false;
    held_ = true;
    return true;
  }

  void unlock() ZK_RELEASE() {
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

// Releases a TimedLock its caller holds at the end of its scope.
class ZK_SCOPED_CAPABILITY TimedLockHeld {
public:
  explicit TimedLockHeld(TimedLock& lock) ZK_REQUIRES(lock) : lock_(lock) {}
  ~TimedLockHeld() ZK_RELEASE() { lock_.unlock(); }
  TimedLockHeld(const TimedLockHeld&) = delete;
  TimedLockHeld& operator=(const TimedLockHeld&) = delete;

private:
  TimedLock& lock_;
};

} // namespace zk::platform
