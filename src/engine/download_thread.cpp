#include "engine/download_thread.h"

#include "engine/libcurl_tool.h"

namespace zk::engine {

CDownloadThread::CDownloadThread(std::mutex* lock, zk::platform::AutoResetEvent* ended, TargetFile* targetFile,
                                 const zk::net::Share* curlShare, CurlTransferLoop* transferLoop,
                                 const std::atomic<bool>* abandoned)
    : CThread(lock, ended), file(targetFile), share(curlShare), transfers(transferLoop), abandonedFlag(abandoned) {}

// The OS thread must end before this object's members go.
CDownloadThread::~CDownloadThread() { join(); }

int CDownloadThread::run() {
  DownloadTask* current = currentTask();
  CLibcurlTool tool; // a fresh handle per attempt; warm connections come from the share
  if (current->isComplete()) {
    current->TaskStatus = TASK_FINISHED;
  } else {
    writer.begin(current, file, writeLock);
    tool.httpDownloadContent(current->RemotePath, current->DownloadedPos, current->EndPos, this);
    writer.end();
    ++current->RequestTimes;
    current->TaskStatus = TASK_TRIED;
  }
  return 1;
}

} // namespace zk::engine
