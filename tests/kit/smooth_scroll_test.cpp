// Wheel steps from smooth scroll amounts.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "kit/smooth_scroll.h"

namespace {

// Feeds sequences of scroll amounts to one SmoothScroll per case and compares the whole steps
// returned by each call, since the remainder carries over.
TEST(SmoothScroll, AmountsAddUpToWholeSteps) {
  const struct {
    const char* name;
    std::vector<double> deltas;
    std::vector<int> steps;
  } cases[] = {
      {"a classic notch each", {1.0, 1.0, -1.0}, {1, 1, -1}},
      {"a touchpad's small amounts", {0.3, 0.3, 0.3, 0.3, 0.3}, {0, 0, 0, 1, 0}},
      {"a fast flick", {2.5, 0.5}, {2, 1}},
      {"a turn drops what was pending", {0.9, -0.2, -0.9}, {0, 0, -1}},
      {"no amount", {0.0, 0.0}, {0, 0}},
      {"amounts that are no number", {std::numeric_limits<double>::quiet_NaN(), 1e300, 0.5}, {0, 1000, 0}},
  };
  for (const auto& c : cases) {
    zk::kit::SmoothScroll scroll;
    std::vector<int> steps;
    // Four amounts of 0.3 make 1.2: one step, 0.2 kept. After 1e300 is capped at 1000 nothing
    // carries over, so 0.5 gives 0.
    for (double delta : c.deltas) steps.push_back(scroll.add(delta));
    EXPECT_EQ(steps, c.steps) << c.name;
  }
}

} // namespace
