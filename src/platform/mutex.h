// A mutex, its scoped holder and a condition variable that clang's
// thread-safety analysis knows (platform/thread_annotations.h): members
// guarded by a Mutex are checked at compile time to be touched only under it.
// Thin wrappers of std::mutex and std::condition_variable, with the same
// behaviour. Take a Mutex through MutexLock (or lock and unlock), not through
// std::lock_guard, which the analysis cannot see.
//
// Threads: as std::mutex; a CondVar waits with its Mutex held by the caller.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"

namespace zk::platform {

class ZK_CAPABILITY("mutex") Mutex {
public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ZK_ACQUIRE() { mutex_.lock(); }
  void unlock() ZK_RELEASE() { mutex_.unlock(); }
  bool try_lock() ZK_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

private:
  friend class CondVar;
  std::mutex mutex_;
};

// Holds a Mutex from construction to destruction.
class ZK_SCOPED_CAPABILITY MutexLock {
public:
  explicit MutexLock(Mutex& mutex) ZK_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() ZK_RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

private:
  Mutex& mutex_;
};

// A condition variable. Each wait is given the Mutex its caller holds; it
// releases the mutex while it waits and takes it again before it returns, as
// std::condition_variable does. A wait may end without a notify, so the
// caller waits in a loop on its condition.
class CondVar {
public:
  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  void wait(Mutex& mutex) ZK_REQUIRES(mutex) {
    std::unique_lock held(mutex.mutex_, std::adopt_lock);
    changed_.wait(held);
    held.release();
  }

  // False when the deadline passed.
  template <typename Clock, typename Duration>
  bool waitUntil(Mutex& mutex, const std::chrono::time_point<Clock, Duration>& deadline) ZK_REQUIRES(mutex) {
    std::unique_lock held(mutex.mutex_, std::adopt_lock);
    const bool notified = changed_.wait_until(held, deadline) == std::cv_status::no_timeout;
    held.release();
    return notified;
  }

  void notifyOne() { changed_.notify_one(); }
  void notifyAll() { changed_.notify_all(); }

private:
  std::condition_variable changed_;
};

} // namespace zk::platform
