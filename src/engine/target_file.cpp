#include "engine/target_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_system.h"

namespace zk::engine {

bool TargetFile::open(const std::string& path) {
  fd_.reset();
  // Whoever placed a link or a special file at the path chose where the
  // bytes would go: open neither, so that the download fails instead.
  errno = 0;
  fd_ = zk::platform::openRegularFile(path, O_RDWR | O_CREAT, 0644);
  // A special file opens, and is refused afterwards without an errno.
  openError_ = fd_.valid() ? 0 : (errno != 0 ? errno : EINVAL);
  return fd_.valid();
}

size_t TargetFile::writeAt(int64_t offset, const char* data, size_t size) {
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::pwrite(fd_.get(), data + written, size - written, offset + static_cast<int64_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int expected = 0;
      writeError_.compare_exchange_strong(expected, n < 0 ? errno : EIO);
      break;
    }
    written += static_cast<size_t>(n);
  }
  return written;
}

bool TargetFile::sync() { return fd_.valid() && ::fdatasync(fd_.get()) == 0; }

bool TargetFile::resize(int64_t size) { return fd_.valid() && ::ftruncate(fd_.get(), size) == 0; }

} // namespace zk::engine
