// Where analytics events go: one process-wide sink that every part of the
// installer posts to (category, action and label, as the event vocabulary
// gives them). The analytics sender implements it; until one is installed,
// events are dropped. Tests install a sink that records.
//
// Threads: postEvent may be called from any thread and must never block for
// long. setEventSink is for start-up and test set-up.
#pragma once

#include <string>

namespace zk::report {

class EventSink {
public:
  virtual ~EventSink() = default;
  virtual void postEvent(const std::string& category, const std::string& action, const std::string& label) = 0;
};

// The installed sink (a sink that drops everything when none is installed).
EventSink& eventSink();
// Installs a sink (null restores the dropping one); the caller keeps it alive
// while it is installed.
void setEventSink(EventSink* sink);

} // namespace zk::report
