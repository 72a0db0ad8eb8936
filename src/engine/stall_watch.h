// What the stall watchdog counts as progress: the bytes written into the
// file grew, and by at least kLeastBytesPerSecond on average since the last
// progress. (The written count, not the downloaded size with its one byte
// per started segment, so that what it says came is what came.) A trickle (a server that sends a hundred bytes a second per
// connection) therefore counts as no progress at all, and the watchdog ends
// it as it ends a download that gets nothing, instead of letting it run for
// hours.
//
// Threads: a plain value, used by the thread that watches the download.
#pragma once

#include <cstdint>

namespace zk::engine {

class StallWatch {
public:
  static constexpr int64_t kLeastBytesPerSecond = 1024;

  // The watch starts at tick with nothing downloaded.
  explicit StallWatch(uint32_t tick) : markTick_(tick) {}

  // A sample of the downloaded byte count at tick (clock milliseconds);
  // returns the milliseconds since the last progress (0 when this sample is
  // progress).
  int32_t sample(int64_t size, uint32_t tick);
  // The bytes that came since the last progress, too few to count.
  int64_t bytesSinceProgress() const { return latest_ > markSize_ ? latest_ - markSize_ : 0; }

private:
  int64_t markSize_ = 0;
  uint32_t markTick_ = 0;
  int64_t latest_ = 0;
};

} // namespace zk::engine
