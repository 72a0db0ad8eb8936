#include "platform/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk::platform {

namespace {

std::string parentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

} // namespace

bool writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool createFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string::size_type pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    const std::string part = path.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool deleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool isRunningProgram(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Opened without O_TRUNC and closed at once: nothing of the file changes.
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  return !fd.valid() && errno == ETXTBSY;
}

UniqueFd openRegularFile(const std::string& path, int flags, mode_t mode) {
  // O_NONBLOCK: opening a FIFO placed at the path must not hang; the check
  // below refuses it (and any other special file) afterwards.
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode));
  if (!fd.valid()) return fd;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return UniqueFd();
  return fd;
}

std::FILE* openForAppend(const std::string& path) {
  UniqueFd fd = openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (!fd.valid()) return nullptr;
  std::FILE* file = ::fdopen(fd.get(), "a");
  // From here on the stream owns the descriptor: fclose closes it.
  if (file != nullptr) static_cast<void>(fd.release());
  return file;
}

FileRead readSmallFile(const std::string& path, std::size_t maxBytes, std::string& content) {
  content.clear();
  const UniqueFd fd = openRegularFile(path, O_RDONLY);
  if (!fd.valid()) {
    // Only the reason is looked up here: nothing is opened through it.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? FileRead::missing : FileRead::failed;
    return S_ISREG(info.st_mode) ? FileRead::failed : FileRead::unusable;
  }
  // The limit is checked on the bytes read, not on the size fstat reports,
  // so a file that grows while it is read is refused as well.
  FileRead result = FileRead::ok;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) result = FileRead::failed;
      break;
    }
    if (static_cast<size_t>(n) > maxBytes - content.size()) {
      result = FileRead::unusable;
      break;
    }
    content.append(buffer, static_cast<size_t>(n));
  }
  if (result != FileRead::ok) content.clear();
  return result;
}

bool readRegularFile(const std::string& path, std::string& content) {
  return readSmallFile(path, content.max_size(), content) == FileRead::ok;
}

bool writeFileAtomically(const std::string& path, std::string_view content) {
  const std::string temporary = path + ".tmp";
  // The temporary file is always a new one: a link (or a file left by an
  // interrupted write) in its place is removed, never written through.
  ::unlink(temporary.c_str());
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.valid()) return false;
  const bool written = writeAll(fd.get(), content) && ::fsync(fd.get()) == 0;
  const bool closed = fd.close();
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself must survive a power cut too.
  const UniqueFd folder(::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return true;
}

} // namespace zk::platform
