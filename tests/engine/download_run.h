// Runs one download with the engine the way its owners do (construct, init,
// start, poll, stop, wait) and reports what happened, for the engine's tests.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/downloader.h"
#include "platform/clock.h"
#include "support/scoped_seam.h"

namespace zk::test {

struct DownloadOutcome {
  engine::errorcode init = engine::EC_SUCCESS;
  bool stoppedByItself = false; // no work was left
  bool complete = false;        // every task finished
  bool workStarted = false;
  engine::DownloadInfo info;
  int64_t contentLength = 0;
  size_t tasks = 0;
  std::string remotePath;
  size_t workers = 0;
  size_t exitedWorkers = 0;
};

// Downloads url into path (task file path + ".xml") with the given workers.
// Waits at most `limit` of real time for the download to end by itself, then
// stops it.
DownloadOutcome runDownload(const std::string& url, const std::string& path, int workers = 10,
                            std::chrono::milliseconds limit = std::chrono::seconds(60));

// Installs a clock running `speed` times faster for the life of the object,
// so that attempt time-outs and sleeps of the engine pass quickly.
class FastClock {
public:
  explicit FastClock(double speed) : clock_(speed) {}

private:
  zk::platform::SteadyClock clock_;
  zk::test::ScopedClock installed_{clock_};
};

} // namespace zk::test
