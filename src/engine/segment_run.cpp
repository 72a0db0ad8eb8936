#include "engine/segment_run.h"

#include <algorithm>

#include "platform/clock.h"

namespace zk::engine {

void SegmentRun::assign(std::vector<DownloadTask*> tasks) {
  for (DownloadTask* task : tasks) task->hold();
  begin(std::move(tasks), DownloadTask::Part::first);
}

void SegmentRun::share(DownloadTask* task, DownloadTask::Part part) { begin({task}, part); }

void SegmentRun::begin(std::vector<DownloadTask*> tasks, DownloadTask::Part part) {
  const uint32_t now = zk::platform::clock().tickCount();
  part_ = part;
  const zk::platform::MutexLock guard(lock_);
  tasks_ = std::move(tasks);
  current_ = 0;
  end_ = tasks_.size();
  length_ = tasks_.size();
  received_ = 0;
  began_ = now;
  lastReceived_ = now;
}

void SegmentRun::received(int64_t bytes, uint32_t now) {
  received_ += bytes;
  lastReceived_ = now;
}

DownloadTask* SegmentRun::lastAssigned() const {
  const zk::platform::MutexLock guard(lock_);
  return tasks_.empty() ? nullptr : tasks_.back();
}

DownloadTask* SegmentRun::current() const {
  const zk::platform::MutexLock guard(lock_);
  return current_ < end_ ? tasks_[current_] : nullptr;
}

DownloadTask* SegmentRun::advance() {
  const zk::platform::MutexLock guard(lock_);
  if (current_ < end_) ++current_;
  return current_ < end_ ? tasks_[current_] : nullptr;
}

size_t SegmentRun::unstartedCount() const {
  const zk::platform::MutexLock guard(lock_);
  return unstartedLocked();
}

std::vector<DownloadTask*> SegmentRun::takeUnstarted(size_t n) {
  const zk::platform::MutexLock guard(lock_);
  const size_t taken = std::min(n, unstartedLocked());
  std::vector<DownloadTask*> tail(tasks_.begin() + static_cast<std::ptrdiff_t>(end_ - taken),
                                  tasks_.begin() + static_cast<std::ptrdiff_t>(end_));
  end_ -= taken;
  // The run no longer holds them: they go to another run, or back to the table.
  for (DownloadTask* task : tail) --task->holders;
  return tail;
}

RunHistory SegmentRun::history() const {
  return {rate_.load(),       roundTripUs_.load(),    lastLength_.load(),  singleRate_.load() > 0,
          startsFast_.load(), longerKeepPace_.load(), doubtsLonger_.load()};
}

std::vector<DownloadTask*> SegmentRun::finish(int64_t bytes, uint32_t elapsedMs, int64_t roundTripUs) {
  std::vector<DownloadTask*> held;
  {
    const zk::platform::MutexLock guard(lock_);
    held.assign(tasks_.begin(), tasks_.begin() + static_cast<std::ptrdiff_t>(end_));
    tasks_.clear();
    current_ = 0;
    end_ = 0;
  }
  if (!held.empty()) lastHeld_ = held.back();
  lastLength_ = length_;
  if (roundTripUs > 0) roundTripUs_ = roundTripUs;
  if (bytes > 0) {
    // Within one tick it was faster than any tick can tell.
    const int64_t rate = bytes * 1000 / std::max<uint32_t>(elapsedMs, 1);
    rate_ = rate;
    // The first run also paid for the connection; later single tasks tell
    // what one request gives.
    if (length_ == 1 && runs_ > 0) {
      // The single task after a longer run that came slower: came it clearly
      // faster again, the length of the request made the difference; came it
      // as slow, the connection itself was slow for a while.
      if (doubtsLonger_.load() && static_cast<double>(doubtedRate_) < kSlowerShare * static_cast<double>(rate)) {
        startsFast_ = true;
      }
      doubtsLonger_ = false;
      singleRate_ = rate;
    }
    const int64_t single = singleRate_.load();
    if (length_ > 1 && single > 0) {
      const bool slower = rate < kSlowRate && static_cast<double>(rate) < kSlowerShare * single;
      doubtsLonger_ = slower;
      doubtedRate_ = rate;
      if (!slower) longerKeepPace_ = true;
    }
  }
  ++runs_;
  return held;
}

void SegmentRun::recordAttempt(AttemptEnd end) {
  const zk::platform::MutexLock guard(lock_);
  lastAttempt_ = std::move(end);
}

SegmentRun::AttemptEnd SegmentRun::lastAttempt() const {
  const zk::platform::MutexLock guard(lock_);
  return lastAttempt_;
}

} // namespace zk::engine
