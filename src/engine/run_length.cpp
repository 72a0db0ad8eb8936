#include "engine/run_length.h"

#include <algorithm>

#include "engine/download_task.h"

namespace zk::engine {

size_t runLength(const RunHistory& history, size_t waitingTasks, size_t workers) {
  // After a longer run that came slower, a single task measures the single
  // rate afresh before the next longer run is compared with it.
  const bool remeasure = history.doubtsLonger && history.lastLength > 1;
  if (!history.knowsSingleRate || history.startsFast || remeasure || history.bytesPerSecond >= kLocalRate) return 1;
  const double rate = static_cast<double>(std::max<int64_t>(history.bytesPerSecond, 0));
  // The bytes the connection could have carried while it waited for the answer.
  const double idleBytes = rate * static_cast<double>(history.roundTripUs) / 1e6;
  const auto worthIt = static_cast<size_t>(idleBytes / kRoundTripShare / SEGMENT_SIZE);
  const auto inTime = static_cast<size_t>(rate * kRunMs / 1000 / SEGMENT_SIZE);
  const size_t share = workers > 0 ? (waitingTasks + workers - 1) / workers : waitingTasks;
  const size_t grown = history.longerKeepPace ? kMaxRunTasks : 2 * history.lastLength;
  return std::max<size_t>(1, std::min({worthIt, inTime, grown, share, kMaxRunTasks}));
}

} // namespace zk::engine
