#include "platform/process_list.h"

#include <charconv>
#include <dirent.h>
#include <fstream>
#include <limits.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zk::platform {

namespace {

std::string lastComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target of /proc/PID/exe as the kernel gives it; empty when it cannot
// be read.
std::string executableLink(const std::string& procFolder) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink((procFolder + "/exe").c_str(), target, sizeof target);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return {};
  return std::string(target, static_cast<size_t>(length));
}

// The executable's path. The kernel marks an executable that was deleted or
// replaced since the start (a product updated while it runs) with
// " (deleted)"; the name is still the one it was started as.
std::string executablePath(const std::string& procFolder) {
  std::string path = executableLink(procFolder);
  static constexpr std::string_view kDeleted = " (deleted)";
  struct stat info {};
  if (path.ends_with(kDeleted) && ::lstat(path.c_str(), &info) != 0) path.resize(path.size() - kDeleted.size());
  return path;
}

std::string firstArgument(const std::string& procFolder) {
  std::ifstream file(procFolder + "/cmdline", std::ios::binary);
  std::string argument;
  std::getline(file, argument, '\0');
  return argument;
}

} // namespace

std::string processFileName(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  std::string path = executablePath(folder);
  if (path.empty()) path = firstArgument(folder);
  return lastComponent(path);
}

namespace {

// Calls each with the PID of every process in /proc; false when /proc
// cannot be read.
template <class Each> bool forEachProcess(Each each) {
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
  if (!proc) return false;
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::string_view name = entry->d_name;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) continue;
    each(pid);
  }
  return true;
}

} // namespace

std::optional<std::vector<ProcessEntry>> runningProcesses() {
  std::vector<ProcessEntry> processes;
  const bool read = forEachProcess([&processes](pid_t pid) {
    std::string file = processFileName(pid);
    if (!file.empty()) processes.push_back({pid, std::move(file)});
  });
  if (!read) return std::nullopt;
  return processes;
}

std::vector<pid_t> processesRunning(const std::string& path) {
  std::vector<pid_t> pids;
  forEachProcess([&](pid_t pid) {
    // The link as the kernel gives it: one started from a file replaced
    // since carries " (deleted)" and does not match.
    if (executableLink("/proc/" + std::to_string(pid)) == path) pids.push_back(pid);
  });
  return pids;
}

} // namespace zk::platform
