#include "platform/special_folders.h"

#include "platform/settings.h"

namespace zk::platform {

std::string programFilesFolder() {
  std::string folder = setting("ZK_PROGRAM_FILES");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

} // namespace zk::platform
