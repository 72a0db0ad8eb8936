/*
 * Judges completeness; reaching EndPos alone suffices only for the last segment.
 */
#include "engine/download_task.h"

namespace zk::engine {

bool DownloadTask::isComplete() const {
  return DownloadedPos.load() == EndPos && (lastSegment || endByteWritten.load());
}

} // namespace zk::engine
