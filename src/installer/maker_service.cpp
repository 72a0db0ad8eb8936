/*
 * Maps a software id to a service name, asks whether that service is active and, if so, stops it,
 * with one time budget shared by both calls.
 */
#include "installer/maker_service.h"

#include "platform/clock.h"
#include "platform/service_control.h"

namespace zk::installer {

std::string makerServiceName(int softwareId) {
  switch (softwareId) {
  case 6: return "ZendrikPromoService";
  case 105: return "ZendrikStorageService";
  default: return {};
  }
}

MakerServiceStop stopMakerServiceOf(int softwareId, const platform::ServiceControl& services) {
  const std::string name = makerServiceName(softwareId);
  if (name.empty()) return MakerServiceStop::noService;
  auto& clock = platform::clock();
  const uint32_t start = clock.tickCount();
  const auto remaining = [&] {
    // Unsigned subtraction stays right when the tick counter wraps. If the question took 12000 ms,
    // the stop gets 18000; once the limit is used up it gets 0, not a huge wrapped value.
    const uint32_t used = clock.tickCount() - start;
    return used < kMakerServiceStopLimitMs ? kMakerServiceStopLimitMs - used : 0;
  };
  if (services.isActive(name, remaining()) != platform::ServiceCommand::succeeded) return MakerServiceStop::notRunning;
  switch (services.stop(name, remaining())) {
  case platform::ServiceCommand::succeeded: return MakerServiceStop::stopped;
  case platform::ServiceCommand::timedOut: return MakerServiceStop::gaveUp;
  default: return MakerServiceStop::stopFailed;
  }
}

} // namespace zk::installer
