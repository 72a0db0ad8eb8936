/*
 * Starts a program with posix_spawnp in a process group of its own and learns of its end through
 * waitpid. The status is collected once, by the polling running() or the blocking wait(), and kept
 * in status_. After that neither calls waitpid again, because the kernel forgets a reaped child
 * and may give its PID to another process. stop() builds its escalation on these two, and the
 * destructor uses it to end and reap the child.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zk::test {

namespace {

// posix_spawn keeps everything it is given alive only for the call.
class SpawnSetup {
public:
  explicit SpawnSetup(const std::string& outputPath) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    const char* output = outputPath.empty() ? "/dev/null" : outputPath.c_str();
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, output, O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open of descriptor 1, as the actions run in the order they were added.
    // Sharing one open file keeps output and errors in the order written.
    posix_spawn_file_actions_adddup2(&actions_, 1, 2);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means the child's own PID, which lets stop() address the whole group as -pid_.
    posix_spawnattr_setpgroup(&attributes_, 0);
    // Test runners may block or ignore signals; the child starts clean.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so without this reset the SIGTERM from stop()
    // could have no effect.
    for (int signal : {SIGPIPE, SIGTERM, SIGQUIT, SIGINT, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath) {
  if (argv.empty()) throw std::runtime_error("ChildProcess: no program given");
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  const SpawnSetup setup(outputPath);
  const int error = ::posix_spawnp(&pid_, arguments[0], setup.actions(), setup.attributes(), arguments.data(), environ);
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("ChildProcess: cannot start " + argv[0] + ": " + std::strerror(error));
  }
}

ChildProcess::~ChildProcess() { stop(SIGTERM, std::chrono::seconds(5)); }

bool ChildProcess::running() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &status, WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return true;
  // Reaped now, or (result < 0) not our child any more: either way it is gone.
  status_ = result == pid_ ? status : -1;
  return false;
}

// Asks running() before looking at the clock, so a limit of 0 still checks once. With a limit of
// 25 ms it sleeps three times and gives up after about 30 ms.
bool ChildProcess::waitFor(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
  if (!running()) return status_.value_or(-1);
  ::kill(pid_, signal);
  // A true result came from running(), which has filled status_ by then, so the dereference holds.
  if (waitFor(grace)) return *status_;
  if (signal != SIGTERM) {
    ::kill(pid_, SIGTERM);
    if (waitFor(grace)) return *status_;
  }
  ::kill(-pid_, SIGKILL);
  return wait();
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  if (status_) return *status_;
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  status_ = result == pid_ ? status : -1;
  return *status_;
}

int runProgram(const std::vector<std::string>& argv, const std::string& outputPath) {
  ChildProcess child(argv, outputPath);
  const int status = child.wait();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace zk::test
