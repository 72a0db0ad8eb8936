// The speed figures reported at the end of a download: the average over the
// time spent downloading, and the lowest and highest speed of the intervals
// in which the downloaded byte count grew.
#pragma once

#include <cstdint>
#include <string>

namespace zk::engine {

struct DownloadInfo;

class DownloadSpeedRange {
public:
  // One interval of growth: bytes more in ms milliseconds. Intervals without
  // time are not counted.
  void addInterval(int64_t bytes, int64_t ms);
  double lowest() const { return lowest_; }   // MB/s; 102400.0 until an interval counted
  double highest() const { return highest_; } // MB/s; 0.0 until an interval counted

private:
  double lowest_ = 102400.0;
  double highest_ = 0.0;
};

// "%.1f MB/s" of a speed in MB/s (1 MB = 1048576 bytes).
std::string formatSpeed(double megabytesPerSecond);

// The average speed of a sample in MB/s, cut to two decimals, as text.
std::string averageSpeedText(const DownloadInfo& info);

} // namespace zk::engine
