#include "platform/disk_space.h"

#include <sys/statvfs.h>

namespace zk::platform {

std::optional<uint64_t> freeDiskBytes(const std::string& folder) {
  std::string path = folder.empty() ? "." : folder;
  for (;;) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) == 0) {
      return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    }
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::nullopt;
    if (slash == 0) {
      if (path == "/") return std::nullopt;
      path = "/";
    } else {
      path.erase(slash);
    }
  }
}

} // namespace zk::platform
