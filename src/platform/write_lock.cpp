#include "platform/write_lock.h"

namespace zk::platform {

Mutex& downloadWriteLock() {
  static Mutex lock;
  return lock;
}

} // namespace zk::platform
