// One byte-range segment of a download (a task), the task states, the segment
// size and the result codes of the engine's set-up operations.
//
// A segment is the half-open range [StartPos, end) of the file, of which the
// first `written` bytes are in the file. The task file and the log lines show
// the stored fields EndPos and DownloadedPos instead; endPos(),
// downloadedPos() and setStoredPositions() convert, and nothing else does.
//
// Ownership and threads: the task table owns its tasks. `written` grows only
// under the process-wide write lock, by a worker that holds the task;
// TaskStatus and RequestTimes are written by such a worker at the end of an
// attempt. The control thread reads all three for its sums and saves, so
// they are atomic. The other fields are fixed once the table is filled.
//
// At the end of a download two runs may hold a segment (end_game.h): the
// same rest fetched twice, or the segment cut in two parts. `holders`
// counts them, and the run that lets go last decides whether the segment
// waits again. Each byte is still written once, by whichever writer has it
// first, under the write lock, and only the first part counts as written
// until the second joins it.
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
  int64_t end = 0; // one past the segment's last byte
  // Bytes of the segment in the file, from StartPos on.
  std::atomic<int64_t> written{0};
  std::atomic<int32_t> RequestTimes{0};
  // Runs that hold the segment: one while a worker fetches it, two while
  // another fetches its rest too; 0 in the table.
  std::atomic<int32_t> holders{0};
  // At the end of a download a segment may be cut in two parts: the run
  // that holds it goes on with the first, up to `cut`, and another run
  // fetches the second, of which the first `beyond` bytes are in the file.
  // Only the first part counts as written (the task file keeps one position
  // per segment); once it reaches the cut, the second joins it and the
  // segment is whole again (cut 0). Changed under the write lock only.
  std::atomic<int64_t> cut{0};
  std::atomic<int64_t> beyond{0};
  enum class Part { first, second };

  // Set by the task table: this segment ends at the content length.
  bool lastSegment = false;
  // Set by the task table: the size of the whole file. An answer that
  // announces another size comes from other content and is not written.
  int64_t contentLength = 0;
  // The control thread's: a segment whose last attempt brought nothing is
  // asked for again only once its back-off has passed (retryAt, a clock
  // tick, applies while retryWaits).
  RetryBackoff backoff{};
  bool retryWaits = false;
  uint32_t retryAt = 0;

  // Offset of the next byte to write.
  int64_t next() const { return StartPos + written.load(); }
  // All bytes of the segment are in the file.
  bool isComplete() const { return next() == end; }
  // The file holds the file's bytes before offset reach (a whole-file stream
  // got that far): the written length grows up to it, never back.
  void markWrittenBefore(int64_t reach);

  // The next byte the file lacks of a part, and one past the part's end.
  // An uncut segment is one first part; the second part of a segment whose
  // parts have joined is what follows the written bytes.
  int64_t partNext(Part part) const;
  int64_t partEnd(Part part) const { return part == Part::first && cut.load() != 0 ? cut.load() : end; }
  bool partComplete(Part part) const { return partNext(part) >= partEnd(part); }
  // Under the write lock: bytes more of part are in the file.
  void wrotePart(Part part, int64_t bytes);
  // Under the write lock: the first part ends at offset from now on; false
  // when the segment is cut already or its written bytes reach offset.
  bool cutAt(int64_t offset);

  // A run takes the segment (the control thread, as it hands it out).
  void hold() { ++holders; }
  // Another run takes the segment too, while one holds it still; false (and
  // nothing taken) when none does any more, so that a segment whose holder
  // has just let go is not fetched by a run the table does not know of.
  bool holdAlso();
  // A run lets go at the end of its attempt: the segment is finished when
  // complete; otherwise, when no other run holds it, it is tried and waits
  // again, uncut (what its second part had is fetched again). A run still
  // holding it goes on with it.
  void letGo();

  // The stored last byte: the content length itself for the last segment.
  int64_t endPos() const;
  // The stored offset of the next byte to write, held at endPos() once the
  // segment is complete. Before the last byte of a segment other than the
  // last it has the same value as when complete.
  int64_t downloadedPos() const;
  // Takes the stored fields of a segment that lies within the file, with
  // lastSegment already set. A segment other than the last whose
  // downloadedPos reached its endPos has its last byte only when it was
  // stored as finished; otherwise that one byte is fetched again.
  void setStoredPositions(int64_t startPos, int64_t endPos, int64_t downloadedPos, bool finished);
};

} // namespace zk::engine
