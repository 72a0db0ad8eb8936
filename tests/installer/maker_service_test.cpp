// Stopping the maker's service of a product through a fake systemctl: which
// service belongs to which product, that a service that does not run is left
// alone, that the stop is waited for, and that the wait has a limit.
#include "installer/maker_service.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

#include "fake_systemctl.h"
#include "platform/clock.h"
#include "platform/service_control.h"
#include "support/scoped_seam.h"
#include "support/temp_dir.h"

namespace {

using zk::installer::MakerServiceStop;
using zk::installer::stopMakerServiceOf;
using zk::test::FakeStop;
using zk::test::FakeSystemctl;

const std::vector<std::string> kStorageCalls = {"is-active --quiet ZendrikStorageService.service",
                                                "stop --no-ask-password ZendrikStorageService.service"};

TEST(MakerService, StopsTheServiceOfTheProductWhenItRuns) {
  const struct {
    int softwareId;
    bool running;
    FakeStop stop;
    MakerServiceStop result;
    std::vector<std::string> calls;
  } cases[] = {
      {301, true, FakeStop::stops, MakerServiceStop::noService, {}},
      {0, true, FakeStop::stops, MakerServiceStop::noService, {}},
      {105, true, FakeStop::stops, MakerServiceStop::stopped, kStorageCalls},
      {6,
       true,
       FakeStop::stops,
       MakerServiceStop::stopped,
       {"is-active --quiet ZendrikPromoService.service", "stop --no-ask-password ZendrikPromoService.service"}},
      {105, false, FakeStop::stops, MakerServiceStop::notRunning, {kStorageCalls[0]}},
      {105, true, FakeStop::refuses, MakerServiceStop::stopFailed, kStorageCalls},
  };
  for (const auto& c : cases) {
    const zk::test::TempDir dir;
    const FakeSystemctl systemctl(dir, c.running, c.stop);
    EXPECT_EQ(stopMakerServiceOf(c.softwareId, zk::platform::ServiceControl(systemctl.path())), c.result)
        << c.softwareId;
    EXPECT_EQ(systemctl.calls(), c.calls) << c.softwareId;
    // A stop that succeeded has been waited for; the others left it running.
    EXPECT_EQ(systemctl.serviceRunning(), c.result != MakerServiceStop::stopped && c.running) << c.softwareId;
  }
}

TEST(MakerService, AMachineWithoutSystemctlLeavesTheServiceAlone) {
  const zk::test::TempDir dir;
  EXPECT_EQ(stopMakerServiceOf(105, zk::platform::ServiceControl(dir.file("no-systemctl"))),
            MakerServiceStop::notRunning);
}

TEST(MakerService, GivesUpOnAStopThatDoesNotEndAndEndsSystemctl) {
  const zk::test::TempDir dir;
  const FakeSystemctl systemctl(dir, true, FakeStop::hangs);
  // The thirty seconds of the limit pass in well under one.
  zk::platform::SteadyClock fast(50);
  const MakerServiceStop result = [&] {
    const zk::test::ScopedClock fastInstalled(fast);
    return stopMakerServiceOf(105, zk::platform::ServiceControl(systemctl.path()));
  }();
  EXPECT_EQ(result, MakerServiceStop::gaveUp);
  EXPECT_EQ(systemctl.calls(), kStorageCalls);
  const pid_t hung = systemctl.hungStopPid();
  ASSERT_GT(hung, 0);
  EXPECT_EQ(::kill(hung, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

} // namespace
