// A stand-in for systemctl, made in a test's folder: a small script that
// appends each call's arguments as one line to its record and answers like
// systemctl for one service.
//
//   is-active ...   exit 0 while the service runs, 3 otherwise
//   stop ...        by the stop behaviour: stop after a short pause (exit 0,
//                   the service no longer runs), refuse (exit 5), or hang
//                   (write its PID beside the record, then sleep for ten
//                   minutes unless killed)
//
// Threads: one test thread.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "support/temp_dir.h"

namespace zk::test {

enum class FakeStop { stops, refuses, hangs };

class FakeSystemctl {
public:
  FakeSystemctl(const TempDir& dir, bool running, FakeStop stop);

  const std::string& path() const { return path_; }
  // The calls so far, one line of arguments each.
  std::vector<std::string> calls() const;
  bool serviceRunning() const;
  // The PID of a stop that hangs, once it has started; -1 before.
  pid_t hungStopPid() const;

private:
  std::string path_;
  std::string record_;
  std::string runningFlag_;
  std::string hungPidFile_;
};

} // namespace zk::test
