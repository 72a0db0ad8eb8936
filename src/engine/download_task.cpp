#include "engine/download_task.h"

#include <algorithm>

namespace zk::engine {

bool DownloadTask::isComplete() const {
  return DownloadedPos.load() == EndPos && (lastSegment || endByteWritten.load());
}

void DownloadTask::markWrittenBefore(int64_t end) {
  if (end <= StartPos) return;
  // Past EndPos of a segment other than the last, its last byte is in too.
  if (!lastSegment && end > EndPos) {
    DownloadedPos = EndPos;
    endByteWritten = true;
    return;
  }
  const int64_t reached = std::min(end, EndPos);
  if (reached > DownloadedPos.load()) DownloadedPos = reached;
}

} // namespace zk::engine
