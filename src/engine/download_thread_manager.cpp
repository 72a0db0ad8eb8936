/*
 * Builds the worker pool around one open target file and deals the workers out over the transfer
 * lanes.
 */
#include "engine/download_thread_manager.h"

#include "engine/download_thread.h"

#include <algorithm>
#include <thread>

namespace zk::engine {

CDownloadThreadManager::CDownloadThreadManager(std::string path) : localPath_(std::move(path)) {}

// Workers point into this class's members, which are destroyed before the base class, so they must
// end here.
CDownloadThreadManager::~CDownloadThreadManager() { joinWorkers(); }

int CDownloadThreadManager::createThreads(int n) {
  if (!file_.open(localPath_)) return 0;
  if (lanes_.empty()) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which the clamp raises to 1; 8 cores and 5 workers give 2
    // loops.
    const int loops = std::clamp(std::min(cores, n), 1, kMostTransferLoops);
    for (int i = 0; i < loops; ++i) lanes_.push_back(std::make_unique<TransferLane>());
  }
  for (int i = 0; i < n; ++i) {
    // With two lanes, workers 0 and 2 share the first, 1 and 3 the second.
    TransferLane& lane = *lanes_[static_cast<size_t>(i) % lanes_.size()];
    addWorker(std::make_unique<CDownloadThread>(writeLock_, &activity_, &file_, &lane.share, &lane.loop, &abandoned_,
                                                &answers_));
  }
  return n;
}

bool CDownloadThreadManager::syncTargetFile() { return file_.sync(); }

bool CDownloadThreadManager::truncateTargetFile() { return file_.resize(0); }

} // namespace zk::engine
