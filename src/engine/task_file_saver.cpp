/*
 * Passes snapshots to the writing thread through a single slot: post fills it, run empties it and
 * writes, and drain waits until the slot is empty and no write is in progress.
 */
#include "engine/task_file_saver.h"

namespace zk::engine {

TaskFileSaver::TaskFileSaver(Write write) : write_(std::move(write)), thread_([this] { run(); }) {}

TaskFileSaver::~TaskFileSaver() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TaskFileSaver::post(taskfile::TaskFileContent content) {
  {
    const std::lock_guard lock(mutex_);
    pending_ = std::move(content);
  }
  changed_.notify_all();
}

void TaskFileSaver::drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void TaskFileSaver::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || ending_; });
    if (ending_) return;
    const taskfile::TaskFileContent content = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    // The lock is released for the slow write so that post never waits for it; writing_ keeps
    // drain waiting meanwhile.
    lock.unlock();
    write_(content);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

} // namespace zk::engine
