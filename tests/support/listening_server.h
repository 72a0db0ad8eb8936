// Starting a server program of Debian's (nginx, squid) for one test: the
// program is started on a port that was free a moment ago and counts as up
// once its pid file names our child and the port accepts connections (so
// the port is the program's, not someone else's). Another process may take
// the port first; a few fresh ports make that harmless.
//
// Threads: the caller's thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/child_process.h"

namespace zk::test {

// What one attempt needs: start launches the program on port (writing its
// configuration first); log gives its logs for a failure message.
struct ListeningServerPlan {
  const char* name;    // "nginx", for messages
  std::string pidFile; // the pid file the configuration names
  std::chrono::milliseconds startLimit;
  std::function<std::unique_ptr<ChildProcess>(int port)> start;
  std::function<std::string()> log;
};

// Starts the server and returns it with the port it listens on. Throws
// std::runtime_error, with the server's log, when it does not come up.
std::unique_ptr<ChildProcess> startListeningServer(const ListeningServerPlan& plan, int& port);

} // namespace zk::test
