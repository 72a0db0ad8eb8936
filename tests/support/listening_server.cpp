/*
 * Each attempt takes a fresh loopback port, launches the program through the plan and polls every
 * 10 ms until it is up, has exited or has used up its start limit. The text an attempt leaves in
 * failure decides whether another follows.
 */
#include "support/listening_server.h"

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "support/test_files.h"

namespace zk::test {

namespace {

constexpr int kStartAttempts = 5;

// One attempt on a fresh port: the running server, or null with failure.
std::unique_ptr<ChildProcess> startOnce(const ListeningServerPlan& plan, int port, std::string& failure) {
  // Removed first, so that the comparison below sees only what is written during this attempt.
  std::remove(plan.pidFile.c_str());
  std::unique_ptr<ChildProcess> process = plan.start(port);
  // The whole content is compared, newline included, so a file still being written does not match
  // and is polled again.
  const std::string expectedPid = std::to_string(process->pid()) + "\n";
  const auto deadline = std::chrono::steady_clock::now() + plan.startLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!process->running()) {
      failure = std::string(plan.name) + " exited during start-up; its log:\n" + plan.log();
      return nullptr;
    }
    if (readFile(plan.pidFile) == expectedPid && loopbackPortAccepts(port)) return process;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  failure = std::string(plan.name) + " did not accept connections on port " + std::to_string(port) +
            " in time; its log:\n" + plan.log();
  return nullptr;
}

} // namespace

std::unique_ptr<ChildProcess> startListeningServer(const ListeningServerPlan& plan, int& port) {
  std::string failure;
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    port = freeLoopbackPort();
    if (auto process = startOnce(plan, port, failure)) return process;
    // Only a port taken by someone else is worth another attempt, and only the bind error's text
    // in plan.log() tells it apart.
    if (failure.find("Address already in use") == std::string::npos) break;
  }
  throw std::runtime_error(std::string(plan.name) + " did not start: " + failure);
}

} // namespace zk::test
