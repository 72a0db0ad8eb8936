/*
 * Builds a shell script and shares files with it, so what the C++ side reports comes from disk and
 * not from members. The script appends to the record that calls() splits into lines. The flag
 * file's mere existence means that the service runs, for is-active as for serviceRunning().
 */
#include "fake_systemctl.h"

#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/file_system.h"
#include "support/test_files.h"

namespace zk::test {

FakeSystemctl::FakeSystemctl(const TempDir& dir, bool running, FakeStop stop)
    : path_(dir.file("systemctl")), record_(dir.file("systemctl-calls.txt")), runningFlag_(dir.file("service-running")),
      hungPidFile_(dir.file("systemctl-stop.pid")) {
  std::string action;
  switch (stop) {
  case FakeStop::stops:
    // The pause makes a caller that does not wait for systemctl see the
    // service still running.
    action = "sleep 0.5; rm -f '" + runningFlag_ + "'; exit 0";
    break;
  case FakeStop::refuses: action = "exit 5"; break;
  // exec keeps the shell's process, so the PID written just before is that of the sleep, and
  // killing it ends the hang.
  case FakeStop::hangs: action = "echo $$ > '" + hungPidFile_ + "'; exec sleep 600"; break;
  }
  // The call is recorded before the case is chosen, so one that falls through to exit 1 is
  // recorded too.
  const std::string script =
      "#!/bin/sh\n"
      "echo \"$*\" >> '" +
      record_ +
      "'\n"
      "case \"$1\" in\n"
      "  is-active) test -e '" +
      runningFlag_ +
      "' && exit 0; exit 3 ;;\n"
      "  stop) " +
      action +
      " ;;\n"
      "esac\n"
      "exit 1\n";
  if (!platform::writeFileAtomically(path_, script) || ::chmod(path_.c_str(), 0755) != 0 ||
      (running && !platform::writeFileAtomically(runningFlag_, ""))) {
    throw std::runtime_error("cannot write the fake systemctl into " + dir.path());
  }
}

std::vector<std::string> FakeSystemctl::calls() const {
  std::vector<std::string> lines;
  std::istringstream text(readFile(record_));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

bool FakeSystemctl::serviceRunning() const { return platform::fileExists(runningFlag_); }

pid_t FakeSystemctl::hungStopPid() const {
  const std::string text = readFile(hungPidFile_);
  return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

} // namespace zk::test
