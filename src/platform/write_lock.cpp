/*
 * Hands every caller the same mutex, built on first call.
 */
#include "platform/write_lock.h"

namespace zk::platform {

std::mutex& downloadWriteLock() {
  static std::mutex lock;
  return lock;
}

} // namespace zk::platform
