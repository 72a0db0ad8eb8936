#include "kit/smooth_scroll.h"

#include <algorithm>
#include <cmath>

namespace zk::kit {

int SmoothScroll::add(double delta) {
  if (!std::isfinite(delta)) return 0;
  if ((delta < 0 && pending_ > 0) || (delta > 0 && pending_ < 0)) pending_ = 0.0;
  pending_ += delta;
  const double whole = std::trunc(pending_);
  pending_ -= whole;
  // No event brings a thousand notches; a wild amount must not overflow.
  return static_cast<int>(std::clamp(whole, -1000.0, 1000.0));
}

} // namespace zk::kit
