/*
 * Decides when a segment is finished: position at EndPos, and endByteWritten unless last.
 */
#include "download_task.h"

bool DownloadTask::isComplete() const {
  return DownloadedPos.load() == EndPos && (lastSegment || endByteWritten.load());
}
