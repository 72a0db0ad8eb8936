// One byte-range segment of a download (a task), the task states, the segment
// size and the result codes of the engine's set-up operations.
//
// Ownership and threads: the task table owns its tasks. DownloadedPos is
// written only under the process-wide write lock by the worker that holds the
// task; TaskStatus and RequestTimes are written by that worker at the end of
// an attempt. The control thread reads all three for its sums and saves, so
// they are atomic. The other fields are fixed once the table is filled.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/retry_backoff.h"

namespace zk::engine {

enum errorcode : int32_t {
  EC_SUCCESS = 1,
  EC_CONTENT_LENGTH_CHANGED = 2,
  EC_TASK_FILE_BROKEN = 3,
  EC_GET_CONTENT_LENGTH_FAIL = 6,
  EC_OPEN_FILE_FAIL = 7,
};

enum TaskStatusValue : int32_t {
  TASK_WAITING = 0,
  TASK_FINISHED = 1,
  TASK_TRIED = 2,
  TASK_RUNNING = 3,
};

inline constexpr int64_t SEGMENT_SIZE = 1048576;

struct DownloadTask {
  std::atomic<int32_t> TaskStatus{TASK_WAITING};
  int32_t TaskId = 0;
  std::string RemotePath;
  std::string LocalPath;
  int64_t StartPos = 0;
  // Last byte of the segment; for the last segment of a file it is the
  // content length itself, one past the file's last byte.
  int64_t EndPos = 0;
  // Offset of the next byte to write. It equals EndPos both when a segment is
  // complete and when only its last byte is missing; endByteWritten tells the
  // two apart for every segment but the last.
  std::atomic<int64_t> DownloadedPos{0};
  std::atomic<int32_t> RequestTimes{0};

  // Set by the task table: this segment ends at the content length.
  bool lastSegment = false;
  // Set by the task table: the size of the whole file. An answer that
  // announces another size comes from other content and is not written.
  int64_t contentLength = 0;
  // The byte at EndPos is in the file (segments other than the last). Not
  // stored in the task file: a task stored as finished had it, and any other
  // task that reached EndPos fetches that one byte again after a resume.
  std::atomic<bool> endByteWritten{false};
  // The control thread's: a segment whose last attempt brought nothing is
  // asked for again only once its back-off has passed (retryAt, a clock
  // tick, applies while retryWaits).
  RetryBackoff backoff{};
  bool retryWaits = false;
  uint32_t retryAt = 0;

  // Offset of the last byte this segment may write.
  int64_t lastByte() const { return lastSegment ? EndPos - 1 : EndPos; }
  // All bytes of the segment are in the file.
  bool isComplete() const;
  // The file holds the file's bytes before offset end (a whole-file stream
  // got that far): the position moves up to it, never back.
  void markWrittenBefore(int64_t end);
};

} // namespace zk::engine
