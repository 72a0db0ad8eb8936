#include "engine/download_task.h"

#include <algorithm>

namespace zk::engine {

void DownloadTask::markWrittenBefore(int64_t reach) {
  const int64_t reached = std::min(reach, end) - StartPos;
  if (reached > written.load()) written = reached;
}

bool DownloadTask::holdAlso() {
  int32_t count = holders.load();
  while (count > 0) {
    if (holders.compare_exchange_weak(count, count + 1)) return true;
  }
  return false;
}

void DownloadTask::letGo() {
  const bool last = holders.fetch_sub(1) == 1;
  if (isComplete()) {
    TaskStatus = TASK_FINISHED;
  } else if (last) {
    TaskStatus = TASK_TRIED;
  }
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
