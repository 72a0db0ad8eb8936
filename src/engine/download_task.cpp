#include "engine/download_task.h"

#include <algorithm>

namespace zk::engine {

void DownloadTask::markWrittenBefore(int64_t reach) {
  const int64_t reached = std::min(reach, end) - StartPos;
  if (reached > written.load()) written = reached;
}

int64_t DownloadTask::endPos() const { return lastSegment ? end : end - 1; }

int64_t DownloadTask::downloadedPos() const {
  const int64_t position = next();
  return position == end ? endPos() : position;
}

void DownloadTask::setStoredPositions(int64_t startPos, int64_t endPos, int64_t downloadedPos, bool finished) {
  StartPos = startPos;
  end = lastSegment ? endPos : endPos + 1;
  const bool complete = downloadedPos == endPos && (lastSegment || finished);
  written = complete ? end - startPos : downloadedPos - startPos;
}

} // namespace zk::engine
