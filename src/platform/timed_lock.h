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
#include <condition_variable>
#include <mutex>

namespace zk::platform {

class TimedLock {
public:
  void lock() {
    std::unique_lock guard(mutex_);
    released_.wait(guard, [this] { return !held_; });
    held_ = true;
  }

  bool try_lock() {
    const std::lock_guard guard(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
  }

  template <typename Rep, typename Period> bool try_lock_for(const std::chrono::duration<Rep, Period>& limit) {
    return try_lock_until(std::chrono::steady_clock::now() + limit);
  }

  template <typename Clock, typename Duration>
  bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
    std::unique_lock guard(mutex_);
    if (!released_.wait_until(guard, deadline, [this] { return !held_; })) return false;
    held_ = true;
    return true;
  }

  void unlock() {
    {
      const std::lock_guard guard(mutex_);
      held_ = false;
    }
    released_.notify_one();
  }

private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false; // guarded by mutex_
};

} // namespace zk::platform
