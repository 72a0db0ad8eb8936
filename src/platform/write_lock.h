// The process-wide lock "mutex_for_downloadthread": every seek-and-write into a
// download's target file, together with the position update that follows it,
// happens under this one lock, whichever download it belongs to.
#pragma once

#include "platform/mutex.h"

namespace zk::platform {

Mutex& downloadWriteLock();

} // namespace zk::platform
