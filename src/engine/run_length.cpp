#include "engine/run_length.h"

#include <algorithm>

#include "engine/download_task.h"

namespace zk::engine {

size_t runLength(int64_t bytesPerSecond, size_t waitingTasks, size_t workers) {
  const auto byRate = static_cast<size_t>(std::max<int64_t>(bytesPerSecond, 0) * kRunMs / 1000 / SEGMENT_SIZE);
  const size_t share = workers > 0 ? waitingTasks / workers : waitingTasks;
  return std::max<size_t>(1, std::min({byRate, share, kMaxRunTasks}));
}

} // namespace zk::engine
