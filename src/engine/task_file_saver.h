// Writes the task file on a thread of its own. A save first makes the target
// file's data durable, which can take tens of milliseconds per save on a fast
// download; done on the control thread, it would leave every worker that
// finishes its segment meanwhile idle. The control thread takes the snapshot
// (it alone reads the task table) and posts it; this thread writes it.
//
// Only the newest snapshot counts: one posted while an older one still waits
// replaces it. drain returns once everything posted is written, so a save
// followed by drain is a save made before the call returns.
//
// Threads: post and drain from one thread (the control thread); the write
// function runs on the saver's own thread.
#pragma once

#include <functional>
#include <optional>
#include <thread>

#include "engine/task_file.h"
#include "platform/mutex.h"

namespace zk::engine {

class TaskFileSaver {
public:
  using Write = std::function<void(const taskfile::TaskFileContent&)>;

  explicit TaskFileSaver(Write write);
  // Ends the thread after the write in progress; a snapshot still waiting is
  // dropped (the owner drains before it goes).
  ~TaskFileSaver();
  TaskFileSaver(const TaskFileSaver&) = delete;
  TaskFileSaver& operator=(const TaskFileSaver&) = delete;

  void post(taskfile::TaskFileContent content);
  void drain();

private:
  void run();

  Write write_;
  zk::platform::Mutex mutex_;
  zk::platform::CondVar changed_;
  std::optional<taskfile::TaskFileContent> pending_ ZK_GUARDED_BY(mutex_);
  bool writing_ ZK_GUARDED_BY(mutex_) = false;
  bool ending_ ZK_GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

} // namespace zk::engine
