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
// Threads: one writer per worker, used by that worker's transfer only. Bytes
// go to explicit file offsets, so workers write in parallel; DownloadedPos
// moves under the shared write lock once the bytes are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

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

private:
  size_t writeChunk(const char* data, size_t size);

  DownloadTask* task_ = nullptr;
  TargetFile* file_ = nullptr;
  std::mutex* writeLock_ = nullptr;
  int status_ = 0;
  int64_t rangeStart_ = -1;   // first offset of the Content-Range, -1 if none
  int64_t announcedSize_ = 0; // size of the whole content the answer announces, 0 if unknown
  int64_t bodyOffset_ = -1;   // file offset of the next body byte, -1 before the body
  bool rejected_ = false;
};
