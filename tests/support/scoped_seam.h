// Installs a replacement for one of the process-wide seams (the clock, the
// connectivity query, the event sink; the engine's download progress display
// in engine/recording_sinks.h) for the life of the object, and puts back
// whatever was installed before, so that a failing assertion cannot leave a
// fake behind for the rest of the test program. Guards nest: an inner one restores the outer one's
// replacement.
//
// The replacement must outlive the guard: declare it first.
//
// Threads: like the setters, for test set-up, before other threads use the
// seam or after they stopped.
#pragma once

#include "platform/clock.h"
#include "platform/connectivity.h"
#include "report/event_sink.h"

namespace zk::test {

template <typename Seam, Seam* (*installed)(), void (*install)(Seam*)> class ScopedSeam {
public:
  explicit ScopedSeam(Seam& replacement) : previous_(installed()) { install(&replacement); }
  ~ScopedSeam() { install(previous_); }
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
  Seam* previous_;
};

namespace seam {
inline platform::Clock* clock() { return &platform::clock(); }
inline platform::Connectivity* connectivity() { return &platform::connectivity(); }
inline report::EventSink* eventSink() { return &report::eventSink(); }
} // namespace seam

using ScopedClock = ScopedSeam<platform::Clock, seam::clock, platform::setClock>;
using ScopedConnectivity = ScopedSeam<platform::Connectivity, seam::connectivity, platform::setConnectivity>;
using ScopedEventSink = ScopedSeam<report::EventSink, seam::eventSink, report::setEventSink>;

} // namespace zk::test
