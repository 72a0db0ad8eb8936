#include "platform/special_folders.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/settings.h"

namespace zk::platform {

std::string programFilesFolder() {
  std::string folder = setting("ZK_PROGRAM_FILES");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string tempFolderAsSet() { return setting("TMPDIR"); }

std::string tempFolder() {
  const std::string folder = tempFolderAsSet();
  const char* configured = std::getenv("TMPDIR");
  // A fresh account has no cache folder yet; it is made private, as the XDG
  // rules ask. Its parent (the home folder) is not made.
  if (configured == nullptr || *configured == '\0') ::mkdir(folder.c_str(), 0700);
  char resolved[PATH_MAX];
  if (folder.empty() || ::realpath(folder.c_str(), resolved) == nullptr) return {};
  std::string result = resolved;
  if (result.empty() || result.back() != '/') result += '/';
  return result;
}

} // namespace zk::platform
