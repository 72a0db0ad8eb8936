// Puts the body of one HTTP answer into the segments of its run (one or more
// consecutive tasks, engine/segment_run.h) in the target file.
//
// Only the file's own bytes are written, each at the offset it belongs to.
// An answer is usable when it carries bytes of the planned file and says
// which: a 206 whose Content-Range names its first and last offset and a
// whole size equal to the planned one (DownloadTask::contentLength), or a
// 200 whose Content-Length is that size (its body starts at offset 0).
// Every other answer writes nothing and ends the attempt: another status, a
// body whose length is unknown (a 200 sent in chunks or ended by closing the
// connection, the usual form of a busy mirror's error page), a content
// coding the engine never asked for (its bytes are not the file's), a
// range that starts after the segment's next unwritten byte (it would leave a
// hole), or another
// whole size (republished content, or a server whose answers disagree).
// Bytes the segment has written already are skipped; bytes after the last
// byte of the run, or after the last byte the answer claims to carry, are not
// taken. When a segment's last byte is written, the segment is finished and
// the writer moves on to the next one of the run; where the run ends (its
// last segment, or the rest was taken over by another worker) the transfer
// ends too.
//
// Bytes are gathered and written in pieces of up to kBatchBytes: a slow link
// hands over a packet or two per chunk, and a write per chunk would cost a
// system call and the file system's lock each time. A piece is written when
// it is full, when it completes the segment, when its first byte waited
// kBatchMs for company, and when the attempt ends; progress therefore lags
// the network by at most kBatchMs while data flows. Bytes not yet written
// are not counted anywhere, so a process killed meanwhile resumes correctly.
// A write the file does not take (disk full, I/O error) ends the attempt;
// the target file keeps the error for the download to stop on.
//
// With the download's shared answers (download_answers.h), the writer also
// reports what an answer says of the file: a 206 (or a 200 that is no HTML
// page) announcing another whole size, and a 200 to If-Range from another
// version of the file. A 200 with the whole file to a ranged request means
// the server has no ranges: the first such answer keeps its stream and
// writes all of the file from it (whole_file_stream.h), every other one
// ends at once.
//
// At the end of a download two writers may hold one task (end_game.h): a
// second request fetches the rest of the same part, or the task is cut and
// the second request fetches its second part. Each writer gathers from its
// own answer and, under the write lock, writes only what lies past its
// part's position then and before the part's end, so every byte is written
// once, by whichever answer brought it first; a writer whose part is
// complete takes nothing more (covered), which ends its transfer.
//
// Threads: one writer per worker, used by that worker's transfer only. Each
// piece goes to its explicit file offset under the shared write lock, and
// the task's written length grows under that lock once the bytes are written.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/download_answers.h"
#include "engine/download_task.h"
#include "engine/http_header_text.h"
#include "engine/segment_run.h"
#include "engine/target_file.h"
#include "platform/mutex.h"

namespace zk::engine {

class SegmentWriter {
public:
  // Starts a new attempt at the tasks of run, writing into file under
  // writeLock.
  void begin(SegmentRun* run, TargetFile* file, zk::platform::Mutex* writeLock, DownloadAnswers* answers = nullptr);
  // One header line of the answer, as libcurl hands it over.
  void onHeaderLine(std::string_view line);
  // One chunk of the body. Returns the number of bytes taken; fewer than size
  // ends the transfer (libcurl reports a write error).
  size_t onBodyChunk(const char* data, size_t size);
  // The attempt is over (whatever its result): writes what is gathered.
  void end();
  // Bytes this attempt put into the file.
  int64_t bytesWritten() const { return written_; }
  // What the last answer of the attempt was: its status (0: none), its
  // Retry-After value (empty: none) and why its body was not taken (empty:
  // it was, or none came).
  int answerStatus() const { return status_; }
  const std::string& retryAfter() const { return retryAfter_; }
  const std::string& refusedBecause() const { return refusedBecause_; }
  // The attempt's run ends with a task that another request, fetching the
  // same rest, has completed: nothing is left for this one to write, and
  // its transfer ends (segment_run.h).
  bool covered() {
    return covered_ || (task_ != nullptr && task_->partNext(part_) >= partLimit() && run_->unstartedCount() == 0);
  }
  // Covered, and its answer has begun: the transfer may be ended even while
  // no byte arrives. One whose answer has not begun is left to its first
  // byte, so that every request counted is one the server has seen.
  bool coveredAfterAnswer() { return status_ != 0 && covered(); }
  // This attempt's answer carries the whole file for the download.
  bool keepsStream() const { return keeper_.load(); }

  // 128 KiB halves the writes of 64 KiB pieces (1 GiB from a local server:
  // 0.67 s against 0.63 s). Larger pieces made the kernel allocate and clear
  // larger page-cache folios per write: with 256 KiB one download in five took
  // twice as long, with 512 KiB and 1 MiB most of them, nearly all of it in
  // the page allocator's clearing.
  static constexpr size_t kBatchBytes = 128 * 1024;
  static constexpr uint32_t kBatchMs = 100;

private:
  // Forgets what an earlier answer of the attempt said.
  void startAnswer(int status);
  // Why the answer's body cannot go into the file; empty when it can, and
  // then bodyOffset_ and answerEnd_ say where it goes.
  std::string unusableBecause();
  size_t writeChunk(const char* data, size_t size);
  // Writes the gathered bytes after the task's written ones and counts them;
  // false when the
  // file took fewer than all of them.
  bool writeBatch();
  // Writes what is gathered, marks the current task finished once complete
  // and enters the next task of the run; false when the file refused bytes.
  // byAnother: another request brought the rest of the part first.
  bool finishTask(bool byAnother);
  // Why an answer with a usable size is not written by this writer, for a
  // download that shares its answers; empty when it is written.
  std::string refusedForTheDownload();
  // The keeper of a whole-file stream writes every byte from the stream's
  // reach on, wherever it belongs.
  size_t writeStreamChunk(const char* data, size_t size);
  bool writeStreamBatch();
  // Puts the gathered bytes from index from to upTo into the file at offset and
  // counts them; the caller holds the write lock, so writes of all downloads
  // go one at a time.
  size_t writeGathered(int64_t offset, size_t from, size_t upTo) ZK_REQUIRES(*writeLock_);
  // One past the last byte of the current task this writer fetches: the
  // task's end, or the cut of a first part (also once the parts joined).
  int64_t partLimit();

  SegmentRun* run_ = nullptr;
  DownloadTask* task_ = nullptr;    // the run's current task, null past its end
  DownloadTask* logTask_ = nullptr; // the last task entered, for the log
  TargetFile* file_ = nullptr;
  zk::platform::Mutex* writeLock_ = nullptr;
  DownloadAnswers* answers_ = nullptr;
  // What the headers of the current answer said.
  int status_ = 0;
  std::optional<http::ContentRange> range_; // the Content-Range, if one came and could be read
  int64_t contentLength_ = 0;               // Content-Length, 0 if none or unreadable
  std::string encoding_;                    // a coding other than identity, empty if none
  bool chunked_ = false;                    // Transfer-Encoding: chunked
  std::string etag_;                        // the answer's ETag, if any
  std::string lastModified_;                // its Last-Modified, if any
  bool htmlPage_ = false;                   // Content-Type: text/html
  int64_t bodyOffset_ = -1;                 // file offset of the next body byte, -1 before the body
  int64_t answerEnd_ = 0;                   // one past the last offset the answer claims to carry
  bool rejected_ = false;
  std::string retryAfter_;
  std::string refusedBecause_;
  std::vector<char> batch_;         // gathered bytes, to go after the task's written ones
  uint32_t batchSince_ = 0;         // clock tick of the batch's first byte
  int64_t written_ = 0;             // bytes of this attempt in the file
  std::atomic<bool> keeper_{false}; // read by the transfer loop for the time limit
  int64_t batchStart_ = 0;          // file offset of the gathered bytes
  bool covered_ = false;            // another request completed the run's last task
  int64_t cutSeen_ = 0;             // the cut of the current task's first part, once seen
  DownloadTask::Part part_ = DownloadTask::Part::first;
};

} // namespace zk::engine
