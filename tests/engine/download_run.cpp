/*
 * Runs a download to its end or its time limit and copies the engine's state into an outcome once
 * the control thread has ended.
 */
#include "download_run.h"

#include <thread>

namespace zk::test {

DownloadOutcome runDownload(const std::string& url, const std::string& path, int workers,
                            std::chrono::milliseconds limit) {
  DownloadOutcome outcome;
  engine::CDownloader downloader(url, path, path + ".xml", workers);
  outcome.init = downloader.downloadInit();
  if (outcome.init == engine::EC_SUCCESS) {
    downloader.start();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (downloader.getState() != engine::CDownloader::DOWNLOAD_STOP && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Read before stop() is called, so that a forced stop is not taken for a natural end.
    outcome.stoppedByItself = downloader.getState() == engine::CDownloader::DOWNLOAD_STOP;
  }
  // Also runs after a failed init, so the fields below are filled in either case.
  downloader.stop();
  downloader.waitForControlThread();
  downloader.updateDownloadInfo();
  outcome.info = downloader.getDownloadInfo();
  outcome.workStarted = downloader.isWorkStarted();
  const auto& table = downloader.taskManager();
  // An empty table does not count as complete, whatever allTasksFinished() says of it.
  outcome.complete = !table.tasks().empty() && table.allTasksFinished();
  outcome.contentLength = table.getContentLengthValue();
  outcome.tasks = table.tasks().size();
  outcome.remotePath = table.getRemotePath();
  // Workers leave their loop once stopped; give their threads a moment.
  const auto& pool = downloader.threadManager();
  outcome.workers = pool.workerCount();
  // At most 200 waits of 10 ms, 2 s in all; workers still running then show as a lower count.
  for (int i = 0; i < 200 && pool.exitedWorkerCount() < pool.workerCount(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  outcome.exitedWorkers = pool.exitedWorkerCount();
  return outcome;
}

} // namespace zk::test
