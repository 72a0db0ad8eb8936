/*
 * Starts a child with posix_spawn and later collects it by polling. The PID from spawnProgram goes
 * to waitForExit, which reaps the child once it has ended. A child still running at the limit
 * stays unreaped, so it has to be waited for again.
 */
#include "platform/process_spawn.h"

#include <algorithm>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/clock.h"

extern char** environ;

namespace zk::platform {

SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& argv,
                         const std::string& workingFolder, bool searchPath) {
  // These pointers refer into argv's own strings, which must stay unchanged until the spawn call
  // returns.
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
  // Without these flags the mask and the default set above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  SpawnResult result;
  pid_t pid = -1;
  const int error = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, args.data(), environ)
                               : posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // The spawn functions return the error number; result.pid stays -1.
    result.error = error;
  } else {
    result.pid = pid;
  }
  return result;
}

std::optional<int> waitForExit(pid_t pid, unsigned ms) {
  // waitpid reads -1 as any child, so the PID of a failed start could reap an unrelated one.
  if (pid <= 0) return std::nullopt;
  constexpr unsigned kStep = 20;
  for (unsigned waited = 0;; waited += kStep) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return std::nullopt;
    // Checked after the poll, so ms 0 still polls once; ms 50 sleeps 20, 20 and 10, then polls a
    // last time.
    if (waited >= ms) return std::nullopt;
    clock().sleep(std::min(kStep, ms - waited));
  }
}

} // namespace zk::platform
