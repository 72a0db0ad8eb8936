// A program a test starts, stopped and reaped by its PID when the object goes.
//
// The program runs in a process group of its own (group id = its PID), so a
// last-resort SIGKILL reaches the workers it forked (nginx) and nothing else.
//
// Threads: one owner thread calls everything.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zk::test {

class ChildProcess {
public:
  // Starts argv[0] (a path, or a name looked up in PATH) with argv, no shell.
  // Standard input is /dev/null; standard output and error are appended to
  // outputPath (/dev/null when empty). Throws std::runtime_error when the
  // program cannot be started.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath = {});
  // stop(SIGTERM, 5 s) when still running.
  ~ChildProcess();

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // True while the program runs; reaps it once it has ended.
  bool running();
  // The waitpid status once the program has ended and was reaped.
  std::optional<int> waitStatus() const { return status_; }

  // Sends signal and waits up to grace for the end; then SIGTERM with the
  // same grace; then SIGKILL to the whole process group. Returns the waitpid
  // status. Does nothing more when the program has already ended.
  int stop(int signal, std::chrono::milliseconds grace);

  // Waits for the end without sending anything; returns the waitpid status.
  int wait();

private:
  bool waitFor(std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a program to its end (see ChildProcess for argv and outputPath).
// Returns its exit code, or -1 when it was killed by a signal.
int runProgram(const std::vector<std::string>& argv, const std::string& outputPath = {});

} // namespace zk::test
