// Event and progress sinks that record what the download facade reports,
// installed for the life of the object.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/progress_sink.h"
#include "report/event_sink.h"
#include "support/scoped_seam.h"

namespace zk::test {

// Equality lets a test compare whole events, and the stream operator makes a failed comparison
// print as category/action/label.
struct RecordedEvent {
  std::string category;
  std::string action;
  std::string label;
  bool operator==(const RecordedEvent&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const RecordedEvent& e) {
    return out << e.category << "/" << e.action << "/" << e.label;
  }
};

class RecordingEvents final : public zk::report::EventSink {
public:
  void postEvent(const std::string& category, const std::string& action, const std::string& label) override {
    std::lock_guard lock(mutex_);
    events_.push_back({category, action, label});
  }
  // Returns a copy made under the lock, so the caller can walk it while other threads go on
  // posting.
  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Compares the action alone, whatever the category and label. It takes no lock itself: events()
  // locks the mutex, which is not recursive, so holding it here would deadlock.
  int count(const std::string& action) const {
    int n = 0;
    for (const auto& event : events()) n += event.action == action ? 1 : 0;
    return n;
  }

private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
  // Declared last so that it is built after the mutex and the vector and destroyed before them: no
  // event can arrive while they do not exist.
  ScopedEventSink installed_{*this};
};

namespace seam {
// Plain functions, because ScopedSeam takes its getter and setter as template arguments.
inline engine::DownloadProgressDisplay* progress() { return engine::progressSink.load(); }
inline void setProgress(engine::DownloadProgressDisplay* display) { engine::progressSink = display; }
} // namespace seam

using ScopedProgressSink = ScopedSeam<engine::DownloadProgressDisplay, seam::progress, seam::setProgress>;

class RecordingProgress final : public engine::DownloadProgressDisplay {
public:
  void ShowDownloadProgress(int64_t downloaded, int64_t total) override { calls.emplace_back(downloaded, total); }
  std::vector<std::pair<int64_t, int64_t>> calls; // written by the facade's thread only

private:
  ScopedProgressSink installed_{*this};
};

} // namespace zk::test
