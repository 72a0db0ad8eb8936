// Files of this process, and of the programs it starts meanwhile, cannot grow
// past a number of bytes while the object lives: a write beyond fails with
// EFBIG, as on a full disk, without needing a small file system. SIGXFSZ is
// ignored meanwhile (and in the programs started then), so the write fails
// instead of ending the program.
//
// Threads: process-wide; one test at a time.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace zk::test {

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set.
  bool set() const { return set_; }

private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
  bool set_ = false;
};

} // namespace zk::test
