// Starting other programs: the setup program, the product, the web browser,
// systemctl. Never through a shell, and the child keeps no descriptor of the
// installer but standard input, output and error (no sockets, no log file,
// no locks).
//
// A ChildProcess owns the child it started until the child has been reaped.
// One that is let go while the child still runs (the setup program after
// the install time-out, the product, the browser's opener) leaves the child
// running on its own and reaps it in the background once it ends, so no
// child of the installer is ever left a zombie.
//
// Threads: one owner thread calls a ChildProcess; the background reaper
// touches only the PID it was handed.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zk::platform {

class ChildProcess {
public:
  // No child: started() is false.
  ChildProcess() = default;
  // Starts program (a path; with searchPath a name looked up in PATH) with
  // argv (argv[0] included). An empty workingFolder keeps the installer's.
  ChildProcess(const std::string& program, const std::vector<std::string>& argv, const std::string& workingFolder = {},
               bool searchPath = false);
  // A child still running is left to run and reaped in the background.
  ~ChildProcess();

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // errno of the failed start; 0 when the child started.
  int error() const { return error_; }
  pid_t pid() const { return pid_; }

  // Waits up to ms clock milliseconds for the child to end and reaps it.
  // Its waitpid status once it has ended (also on every later call);
  // nullopt while it runs or when nothing was started.
  std::optional<int> waitFor(unsigned ms);

  // Ends a child that still runs with SIGKILL and reaps it: true when it was
  // killed, false when it had ended on its own (waitFor then gives its
  // status) or nothing was started.
  bool kill();

private:
  void letGo();

  pid_t pid_ = -1;
  int error_ = 0;
  std::optional<int> status_;
};

} // namespace zk::platform
