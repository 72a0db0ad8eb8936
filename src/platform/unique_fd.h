// Owns one POSIX file descriptor and closes it when it goes, so that no early
// return can leak one.
//
// Closing through reset() or the destructor keeps errno as it was: a caller
// that gives up on an error still reports that error, not one from the
// clean-up. Where the result of close itself matters (the last chance for a
// file system to report a failed write), close() reports it.
//
// Threads: like an int; one owner at a time.
#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace zk::platform {

class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }

  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes the descriptor held (if any) and takes fd instead.
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }

  // Hands the descriptor on: whoever takes it closes it from now on.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

  // Closes the descriptor now; false (errno tells why) when close failed or
  // nothing was held.
  bool close() { return ::close(release()) == 0; }

private:
  int fd_ = -1;
};

} // namespace zk::platform
