/*
 * Keeps the installed sink in one atomic pointer. The release store pairs with the acquire load,
 * so a thread that sees a new sink also sees its finished construction.
 */
#include "report/event_sink.h"

#include <atomic>

namespace zk::report {

namespace {

class DroppingSink final : public EventSink {
public:
  void postEvent(const std::string&, const std::string&, const std::string&) override {}
};

std::atomic<EventSink*> installed{nullptr};

} // namespace

EventSink& eventSink() {
  static DroppingSink dropping;
  EventSink* sink = installed.load(std::memory_order_acquire);
  return sink != nullptr ? *sink : dropping;
}

void setEventSink(EventSink* sink) { installed.store(sink, std::memory_order_release); }

} // namespace zk::report
