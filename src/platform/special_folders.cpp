#include "platform/special_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zk::platform {

namespace {

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
}

} // namespace

std::string programFilesFolder() {
  const char* configured = std::getenv("ZK_PROGRAM_FILES");
  std::string folder;
  if (configured != nullptr && *configured != '\0') {
    folder = configured;
  } else {
    folder = ::geteuid() == 0 ? "/opt" : homeFolder() + "/.local/opt";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

} // namespace zk::platform
