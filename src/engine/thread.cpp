#include "engine/thread.h"

namespace zk::engine {

CThread::CThread(zk::platform::Mutex* lock, zk::platform::AutoResetEvent* ended)
    : writeLock_(lock), attemptEnded_(ended) {}

CThread::~CThread() { join(); }

void CThread::start() {
  handle_ = std::thread([this] { threadProc(); });
}

void CThread::assignTask(DownloadTask* newTask) { segments_.assign({newTask}); }

void CThread::assignRun(std::vector<DownloadTask*> tasks) { segments_.assign(std::move(tasks)); }

void CThread::wake() {
  state_ = THREAD_WORK;
  wakeEvent_.signal();
}

void CThread::requestExit() {
  state_ = THREAD_EXIT;
  wakeEvent_.signal();
}

void CThread::join() {
  if (!handle_.joinable()) return;
  requestExit();
  handle_.join();
}

void CThread::threadProc() {
  for (;;) {
    switch (state_.load()) {
    case THREAD_IDLE: wakeEvent_.wait(); break;
    case THREAD_WORK: {
      run();
      // A request to exit made during the job stands.
      int32_t expected = THREAD_WORK;
      state_.compare_exchange_strong(expected, THREAD_IDLE);
      if (attemptEnded_ != nullptr) attemptEnded_->signal();
      break;
    }
    default: exited_ = true; return;
    }
  }
}

} // namespace zk::engine
