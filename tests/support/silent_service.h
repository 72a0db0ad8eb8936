// A server on a free 127.0.0.1 port that takes every connection and never
// answers (a firewall that drops packets, a captive portal, a dead proxy):
// each accepted connection is held open until the object goes.
//
// Threads: one accepting thread of its own; accepted() from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"

namespace zk::test {

class SilentService {
public:
  // Throws std::runtime_error when it cannot listen.
  SilentService();
  ~SilentService();
  SilentService(const SilentService&) = delete;
  SilentService& operator=(const SilentService&) = delete;

  // "http://127.0.0.1:PORT".
  std::string url() const;
  // How many connections it has taken so far.
  size_t accepted();

private:
  platform::UniqueFd listener_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<platform::UniqueFd> connections_; // guarded by mutex_
  std::thread acceptor_;
};

} // namespace zk::test
