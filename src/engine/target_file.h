// The open target file of one download, shared by all its workers. Writes go
// to explicit offsets, so workers never share a file position.
//
// Ownership: owned by the worker pool; open from the pool's set-up until the
// pool is destroyed. writeAt may be called from any worker thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace zk::engine {

class TargetFile {
public:
  TargetFile() = default;
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  // Opens the file for reading and writing, keeping what it holds, or creates
  // it empty. False when it cannot be opened, and when the path names a
  // symbolic link or anything but a regular file (nothing is written
  // through it).
  bool open(const std::string& path);
  bool isOpen() const { return fd_.valid(); }
  // The errno of the last open that failed (EINVAL for a path that names no
  // regular file); 0 after one that succeeded.
  int openError() const { return openError_; }
  // Writes size bytes at offset; returns how many were written.
  size_t writeAt(int64_t offset, const char* data, size_t size);
  // The errno of the first write the file did not take whole (ENOSPC,
  // EIO, ...); 0 while every write succeeded.
  int writeError() const { return writeError_.load(); }
  // Makes the written data durable; called before the task file records it.
  bool sync();
  // Cuts or extends the file to size bytes.
  bool resize(int64_t size);

private:
  zk::platform::UniqueFd fd_;
  int openError_ = 0; // set by open, before the workers start
  std::atomic<int> writeError_{0};
};

} // namespace zk::engine
