#include "engine/thread.h"

namespace zk::engine {

CThread::CThread(std::mutex* lock, zk::platform::AutoResetEvent* ended) : writeLock(lock), attemptEnded(ended) {}

CThread::~CThread() { join(); }

void CThread::start() {
  handle = std::thread([this] { threadProc(); });
}

void CThread::assignTask(DownloadTask* newTask) { segments.assign({newTask}); }

void CThread::assignRun(std::vector<DownloadTask*> tasks) { segments.assign(std::move(tasks)); }

void CThread::wake() {
  state = THREAD_WORK;
  wakeEvent.signal();
}

void CThread::requestExit() {
  state = THREAD_EXIT;
  wakeEvent.signal();
}

void CThread::join() {
  if (!handle.joinable()) return;
  requestExit();
  handle.join();
}

void CThread::threadProc() {
  for (;;) {
    switch (state.load()) {
    case THREAD_IDLE: wakeEvent.wait(); break;
    case THREAD_WORK: {
      run();
      // A request to exit made during the job stands.
      int32_t expected = THREAD_WORK;
      state.compare_exchange_strong(expected, THREAD_IDLE);
      if (attemptEnded != nullptr) attemptEnded->signal();
      break;
    }
    default: exited = true; return;
    }
  }
}

} // namespace zk::engine
