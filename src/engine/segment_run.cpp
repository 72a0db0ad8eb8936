#include "engine/segment_run.h"

#include <algorithm>

namespace zk::engine {

void SegmentRun::assign(std::vector<DownloadTask*> tasks) {
  std::lock_guard guard(lock_);
  tasks_ = std::move(tasks);
  current_ = 0;
  end_ = tasks_.size();
}

DownloadTask* SegmentRun::first() const {
  std::lock_guard guard(lock_);
  return tasks_.empty() ? nullptr : tasks_.front();
}

DownloadTask* SegmentRun::lastAssigned() const {
  std::lock_guard guard(lock_);
  return tasks_.empty() ? nullptr : tasks_.back();
}

DownloadTask* SegmentRun::current() const {
  std::lock_guard guard(lock_);
  return current_ < end_ ? tasks_[current_] : nullptr;
}

DownloadTask* SegmentRun::advance() {
  std::lock_guard guard(lock_);
  if (current_ < end_) ++current_;
  return current_ < end_ ? tasks_[current_] : nullptr;
}

size_t SegmentRun::unstartedCount() const {
  std::lock_guard guard(lock_);
  return end_ > current_ + 1 ? end_ - current_ - 1 : 0;
}

std::vector<DownloadTask*> SegmentRun::takeUnstarted(size_t n) {
  std::lock_guard guard(lock_);
  const size_t unstarted = end_ > current_ + 1 ? end_ - current_ - 1 : 0;
  const size_t taken = std::min(n, unstarted);
  std::vector<DownloadTask*> tail(tasks_.begin() + static_cast<std::ptrdiff_t>(end_ - taken),
                                  tasks_.begin() + static_cast<std::ptrdiff_t>(end_));
  end_ -= taken;
  return tail;
}

std::vector<DownloadTask*> SegmentRun::finish(int64_t bytes, uint32_t elapsedMs) {
  std::vector<DownloadTask*> held;
  {
    std::lock_guard guard(lock_);
    held.assign(tasks_.begin(), tasks_.begin() + static_cast<std::ptrdiff_t>(end_));
    tasks_.clear();
    current_ = 0;
    end_ = 0;
  }
  if (bytes > 0 && elapsedMs > 0) rate_ = bytes * 1000 / elapsedMs;
  return held;
}

} // namespace zk::engine
