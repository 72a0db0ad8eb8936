// A one-waiter wake-up signal that stays set until one wait consumes it, so a
// signal given before the waiter arrives is not lost.
//
// Thread-safety: signal and wait may be called from any threads.
#pragma once

#include <chrono>

#include "platform/mutex.h"

namespace zk::platform {

class AutoResetEvent {
public:
  void signal();
  // Blocks until the event is signalled, then resets it.
  void wait();
  // Like wait, but gives up after timeout (real time); true if signalled.
  bool waitFor(std::chrono::milliseconds timeout);

private:
  Mutex mutex_;
  CondVar changed_;
  bool signalled_ ZK_GUARDED_BY(mutex_) = false;
};

} // namespace zk::platform
