// Puts the body of one HTTP answer into its segment of the target file.
//
// Every byte is written only at the offset it belongs to: a 206 answer's body
// starts at the first offset of its Content-Range, a 200 answer's body at
// offset 0. Bytes before the segment's DownloadedPos are skipped, bytes after
// its last byte are dropped, and an answer that cannot continue the segment
// (another status, a range that starts after DownloadedPos, no readable
// range, or a size of the whole content - the Content-Range total of a 206,
// the Content-Length of a 200 - other than the one the segments were
// planned for) writes nothing and ends the attempt.
//
// Bytes are gathered and written in pieces of up to kBatchBytes: a slow link
// hands over a packet or two per chunk, and a write per chunk would cost a
// system call and the file system's lock each time. A piece is written when
// it is full, when it completes the segment, when its first byte waited
// kBatchMs for company, and when the attempt ends; progress therefore lags
// the network by at most kBatchMs while data flows. Bytes not yet written
// are not counted anywhere, so a process killed meanwhile resumes correctly.
//
// Threads: one writer per worker, used by that worker's transfer only. Each
// piece goes to its explicit file offset under the shared write lock, and
// DownloadedPos moves under that lock once the bytes are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "download_task.h"
#include "target_file.h"

class SegmentWriter {
public:
  // Starts a new attempt at task, writing into file under writeLock.
  void begin(DownloadTask* task, TargetFile* file, std::mutex* writeLock);
  // One header line of the answer, as libcurl hands it over.
  void onHeaderLine(std::string_view line);
  // One chunk of the body. Returns the number of bytes taken; fewer than size
  // ends the transfer (libcurl reports a write error).
  size_t onBodyChunk(const char* data, size_t size);
  // The attempt is over (whatever its result): writes what is gathered.
  void end();

  static constexpr size_t kBatchBytes = 64 * 1024;
  static constexpr uint32_t kBatchMs = 100;

private:
  size_t writeChunk(const char* data, size_t size);
  // Writes the gathered bytes at DownloadedPos and moves it; false when the
  // file took fewer than all of them.
  bool writeBatch();

  DownloadTask* task_ = nullptr;
  TargetFile* file_ = nullptr;
  std::mutex* writeLock_ = nullptr;
  int status_ = 0;
  int64_t rangeStart_ = -1;   // first offset of the Content-Range, -1 if none
  int64_t announcedSize_ = 0; // size of the whole content the answer announces, 0 if unknown
  int64_t bodyOffset_ = -1;   // file offset of the next body byte, -1 before the body
  bool rejected_ = false;
  std::vector<char> batch_;   // gathered bytes, to go at DownloadedPos
  uint32_t batchSince_ = 0;   // clock tick of the batch's first byte
};
