#include "engine/download_thread_manager.h"

#include "engine/download_thread.h"

namespace zk::engine {

CDownloadThreadManager::CDownloadThreadManager(std::string path) : localPath_(std::move(path)) {}

CDownloadThreadManager::~CDownloadThreadManager() { joinWorkers(); }

int CDownloadThreadManager::createThreads(int n) {
  if (!file_.open(localPath_)) return 0;
  for (int i = 0; i < n; ++i)
    addWorker(std::make_unique<CDownloadThread>(writeLock_, &activity_, &file_, &share_, &transfers_, &abandoned_,
                                                &answers_));
  return n;
}

bool CDownloadThreadManager::syncTargetFile() { return file_.sync(); }

bool CDownloadThreadManager::truncateTargetFile() { return file_.resize(0); }

} // namespace zk::engine
