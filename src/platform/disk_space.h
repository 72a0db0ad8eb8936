// Free disk space and size of the file system a folder lives on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zk::platform {

// Bytes available to this user on the file system of folder; a folder that
// does not exist yet is measured at its nearest existing parent. Nothing
// when no parent can be measured.
std::optional<uint64_t> freeDiskBytes(const std::string& folder);

struct DiskSpace {
  uint64_t available = 0; // bytes this user may still write
  uint64_t capacity = 0;  // bytes the file system holds in all
};
// Both figures of the file system of folder, measured as freeDiskBytes does.
std::optional<DiskSpace> diskSpace(const std::string& folder);

} // namespace zk::platform
