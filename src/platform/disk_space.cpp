/*
 * Measures a folder's file system by walking up its path until statvfs succeeds; freeDiskBytes
 * returns one figure of that result.
 */
#include "platform/disk_space.h"

#include <sys/statvfs.h>

namespace zk::platform {

std::optional<DiskSpace> diskSpace(const std::string& folder) {
  std::string path = folder.empty() ? "." : folder;
  for (;;) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) == 0) {
      // Block counts are in units of f_frsize; f_bavail leaves out blocks reserved for root.
      const auto unit = static_cast<uint64_t>(info.f_frsize);
      return DiskSpace{static_cast<uint64_t>(info.f_bavail) * unit, static_cast<uint64_t>(info.f_blocks) * unit};
    }
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::nullopt;
    if (slash == 0) {
      // The root has no parent, so the walk "/opt/new", "/opt", "/" ends here.
      if (path == "/") return std::nullopt;
      path = "/";
    } else {
      path.erase(slash);
    }
  }
}

std::optional<uint64_t> freeDiskBytes(const std::string& folder) {
  const auto space = diskSpace(folder);
  return space ? std::optional<uint64_t>(space->available) : std::nullopt;
}

} // namespace zk::platform
