// Wheel steps from the fractional scroll amounts of a touchpad or a smooth
// wheel: the amounts add up, and every whole unit is one step, the way one
// notch of a classic wheel is. A turn of direction starts afresh.
//
// Threads: one thread (the window's).
#pragma once

namespace zk::kit {

class SmoothScroll {
public:
  // Adds one event's amount (positive: down); the whole steps it completes,
  // signed like the amount.
  int add(double delta);

private:
  double pending_ = 0.0;
};

} // namespace zk::kit
