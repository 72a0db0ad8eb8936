/*
 * Turns byte counts and milliseconds into MB/s figures and their text.
 */
#include "engine/download_speed.h"

#include <cmath>
#include <cstdio>

#include "engine/downloader.h"

namespace zk::engine {

void DownloadSpeedRange::addInterval(int64_t bytes, int64_t ms) {
  if (ms <= 0) return;
  // 524288 bytes in 250 ms give 0.5 / 0.25 = 2.0 MB/s.
  const double speed = (static_cast<double>(bytes) / 1024 / 1024) / (static_cast<double>(ms) / 1000);
  if (speed > highest_) highest_ = speed;
  if (lowest_ > speed) lowest_ = speed;
}

std::string formatSpeed(double megabytesPerSecond) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f MB/s", megabytesPerSecond);
  return text;
}

std::string averageSpeedText(const DownloadInfo& info) {
  const double average = static_cast<double>(info.getAverageSpeed()) / 1048576;
  // The cut comes before formatSpeed rounds: 2.479 becomes 2.47, then "2.5 MB/s".
  return formatSpeed(std::trunc(average * 100) / 100);
}

} // namespace zk::engine
