#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <pthread.h>
#include <unistd.h>

#include "platform/settings.h"

namespace zk::platform {

namespace {

bool isSingleArgument(int argc, char** argv, const char* text) {
  return argc == 2 && argv[1] != nullptr && std::strcmp(argv[1], text) == 0;
}

sigset_t terminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  return signals;
}

} // namespace

bool isDebugArgument(int argc, char** argv) { return isSingleArgument(argc, argv, "debug"); }

bool isHelpArgument(int argc, char** argv) { return isSingleArgument(argc, argv, "--help"); }

void silenceStandardOutput() {
  std::cout.flush();
  std::fflush(stdout);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Without /dev/null the terminal keeps the output; closing descriptor 1
  // instead would let the next file opened become standard output.
  if (null < 0) return;
  ::dup2(null, STDOUT_FILENO);
  ::close(null);
  std::clearerr(stdout);
}

void printUsage(std::ostream& out) {
  out << "Usage: zendrik-setup [debug | --help]\n"
         "\n"
         "  debug    keep standard output on the terminal: the diagnostic log and\n"
         "           the other texts the installer prints appear there\n"
         "  --help   show this text\n"
         "\n"
         "Settings (environment variables; an unset or empty one takes its default):\n";
  for (const auto& entry : settingsTable()) {
    out << "  " << entry.variable << "\n      " << entry.meaning << "\n      default: \""
        << entry.defaultValue << "\"\n";
  }
  out.flush();
}

void blockTerminationSignals() {
  const sigset_t signals = terminationSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void waitForTerminationSignal() {
  const sigset_t signals = terminationSignals();
  int received = 0;
  ::sigwait(&signals, &received);
}

} // namespace zk::platform
