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
    // No writer is left: the segment is one part again.
    cut = 0;
    beyond = 0;
    TaskStatus = TASK_TRIED;
  }
}

int64_t DownloadTask::partNext(Part part) const {
  // beyond before cut: the join sets cut to 0 before it clears beyond, so
  // a second part is never read behind its bytes in the file.
  const int64_t done = beyond.load();
  const int64_t at = cut.load();
  return part == Part::second && at != 0 ? at + done : next();
}

void DownloadTask::wrotePart(Part part, int64_t bytes) {
  if (part == Part::second && cut.load() != 0) {
    beyond += bytes;
  } else {
    written += bytes;
  }
  if (cut.load() != 0 && next() == cut.load()) {
    written += beyond.load();
    cut = 0;
    beyond = 0;
  }
}

bool DownloadTask::cutAt(int64_t offset) {
  if (cut.load() != 0 || offset <= next() || offset >= end) return false;
  beyond = 0;
  cut = offset;
  return true;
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
