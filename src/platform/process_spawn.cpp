#include "platform/process_spawn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/clock.h"

extern char** environ;

namespace zk::platform {

namespace {

// The started child's PID and 0, or -1 and the errno of the failed start.
std::pair<pid_t, int> spawn(const std::string& program, const std::vector<std::string>& argv,
                            const std::string& workingFolder, bool searchPath) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors opened without close-on-exec (by a library, say) must not
  // reach the child either.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  // The child starts with the default signal dispositions and an empty mask,
  // whatever the installer's threads block.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int error = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, args.data(), environ)
                               : posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error != 0 ? std::pair{pid_t{-1}, error} : std::pair{pid, 0};
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& argv,
                           const std::string& workingFolder, bool searchPath) {
  std::tie(pid_, error_) = spawn(program, argv, workingFolder, searchPath);
}

ChildProcess::~ChildProcess() { letGo(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), error_(other.error_), status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    letGo();
    pid_ = std::exchange(other.pid_, -1);
    error_ = other.error_;
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

std::optional<int> ChildProcess::waitFor(unsigned ms) {
  if (status_ || !started()) return status_;
  constexpr unsigned kStep = 20;
  for (unsigned waited = 0;; waited += kStep) {
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) return status_ = status;
    if (ended < 0 && errno != EINTR) return std::nullopt;
    if (waited >= ms) return std::nullopt;
    clock().sleep(std::min(kStep, ms - waited));
  }
}

bool ChildProcess::kill() {
  if (status_ || !started()) return false;
  // Killed only while it is still our unreaped child, so the PID cannot name
  // some other process by now.
  int status = 0;
  const pid_t state = ::waitpid(pid_, &status, WNOHANG);
  if (state == pid_) {
    status_ = status;
    return false;
  }
  if (state != 0 || ::kill(pid_, SIGKILL) != 0) return false;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
  return true;
}

void ChildProcess::letGo() {
  if (!started() || status_) return;
  // The child runs on as long as it likes; a thread of its own waits for its
  // end, so that it does not stay a zombie until the installer ends.
  try {
    std::thread([pid = pid_] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the child stays unreaped until the installer
    // ends, which is better than ending the installer from a destructor.
  }
  pid_ = -1;
}

} // namespace zk::platform
