#include "engine/download_thread_manager.h"

#include "engine/download_thread.h"

namespace zk::engine {

CDownloadThreadManager::CDownloadThreadManager(std::string path) : localPath(std::move(path)) {}

CDownloadThreadManager::~CDownloadThreadManager() { joinWorkers(); }

int CDownloadThreadManager::createThreads(int n) {
  if (!file.open(localPath)) return 0;
  for (int i = 0; i < n; ++i)
    addWorker(
        std::make_unique<CDownloadThread>(writeLock, &activity, &file, &share, &transfers, &abandoned_, &answers_));
  return n;
}

bool CDownloadThreadManager::syncTargetFile() { return file.sync(); }

bool CDownloadThreadManager::truncateTargetFile() { return file.resize(0); }

} // namespace zk::engine
