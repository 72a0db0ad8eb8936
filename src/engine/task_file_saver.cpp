#include "engine/task_file_saver.h"

namespace zk::engine {

TaskFileSaver::TaskFileSaver(Write write) : write_(std::move(write)), thread_([this] { run(); }) {}

TaskFileSaver::~TaskFileSaver() {
  {
    const zk::platform::MutexLock lock(mutex_);
    ending_ = true;
  }
  changed_.notifyAll();
  thread_.join();
}

void TaskFileSaver::post(taskfile::TaskFileContent content) {
  {
    const zk::platform::MutexLock lock(mutex_);
    pending_ = std::move(content);
  }
  changed_.notifyAll();
}

void TaskFileSaver::drain() {
  const zk::platform::MutexLock lock(mutex_);
  while (pending_ || writing_) changed_.wait(mutex_);
}

void TaskFileSaver::run() {
  const zk::platform::MutexLock lock(mutex_);
  for (;;) {
    while (!pending_ && !ending_) changed_.wait(mutex_);
    if (ending_) return;
    const taskfile::TaskFileContent content = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    mutex_.unlock();
    write_(content);
    mutex_.lock();
    writing_ = false;
    changed_.notifyAll();
  }
}

} // namespace zk::engine
