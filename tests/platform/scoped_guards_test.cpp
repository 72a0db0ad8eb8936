/*
 * Checks that guards over process-wide state put back what they found when they end. In the
 * environment test, put creates the starting state without a guard, a ScopedEnv changes it within
 * a block, and current reads it inside and after that block. The clock test nests two guards,
 * whose blocks make them end in the reverse order of their start.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "support/manual_clock.h"
#include "support/scoped_env.h"
#include "support/scoped_seam.h"

namespace {

using zk::test::ScopedEnv;

constexpr const char* kName = "ZK_SCOPED_ENV_TEST";

std::optional<std::string> current() {
  const char* value = std::getenv(kName);
  // Keeps an unset variable (nullopt) apart from one set to an empty text, which the last table
  // row depends on.
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void put(const std::optional<std::string>& value) {
  if (value) {
    ::setenv(kName, value->c_str(), 1);
  } else {
    ::unsetenv(kName);
  }
}

TEST(ScopedEnv, PutsBackTheEarlierValueOrItsAbsence) {
  const struct {
    const char* what;
    std::optional<std::string> before;
    std::optional<std::string> first;
    std::optional<std::string> second;
  } cases[] = {
      {"set where there was none", std::nullopt, "one", std::nullopt},
      {"unset where there was one", "before", std::nullopt, std::nullopt},
      {"set twice over an earlier value", "before", "one", "two"},
      {"an empty value is a value", "", "one", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(c.before);
    {
      ScopedEnv env(kName, c.first);
      EXPECT_EQ(current(), c.first);
      // Here nullopt means that there is no second change, not that the variable is unset.
      if (c.second) {
        env.set(kName, c.second);
        EXPECT_EQ(current(), c.second);
      }
    }
    // After two changes the value from before the guard must return, not the one from the first
    // change.
    EXPECT_EQ(current(), c.before);
  }
  ::unsetenv(kName);
}

TEST(ScopedSeam, AnInnerGuardPutsBackTheOuterReplacement) {
  zk::platform::Clock* const original = &zk::platform::clock();
  zk::test::ManualClock outer(100);
  zk::test::ManualClock inner(200);
  {
    const zk::test::ScopedClock outerInstalled(outer);
    {
      const zk::test::ScopedClock innerInstalled(inner);
      EXPECT_EQ(zk::platform::clock().tickCount(), 200u);
    }
    EXPECT_EQ(zk::platform::clock().tickCount(), 100u);
  }
  // Compares addresses, so another clock that shows the same time would not pass.
  EXPECT_EQ(&zk::platform::clock(), original);
}

} // namespace
