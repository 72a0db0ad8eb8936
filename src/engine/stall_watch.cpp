#include "engine/stall_watch.h"

namespace zk::engine {

int32_t StallWatch::sample(int64_t size, uint32_t tick) {
  latest_ = size;
  // Tick differences wrap like a system tick count.
  const auto since = static_cast<int32_t>(tick - markTick_);
  if (size > markSize_ && (size - markSize_) * 1000 >= kLeastBytesPerSecond * since) {
    markSize_ = size;
    markTick_ = tick;
    return 0;
  }
  return since;
}

} // namespace zk::engine
