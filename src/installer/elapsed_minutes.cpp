/*
 * Formats a millisecond count as minutes with one decimal.
 */
#include "installer/elapsed_minutes.h"

#include <cmath>
#include <cstdio>

namespace zk::installer {

std::string minutesText(uint32_t elapsedMs) {
  const double minutes = elapsedMs / 1000.0 / 60.0;
  // 15200 ms cuts to 0.25 and prints "0.2"; uncut, 0.2533 would print "0.3".
  const double cut = std::trunc(minutes * 100) / 100;
  char text[260];
  std::snprintf(text, sizeof text, "%.1f", cut);
  return text;
}

} // namespace zk::installer
