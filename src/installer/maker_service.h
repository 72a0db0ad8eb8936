// The maker's background service that belongs to a product, stopped before
// its setup program runs so that the program can replace the service's
// files: "ZendrikPromoService" for software id 6, "ZendrikStorageService"
// for 105, none for any other product.
//
// The stop waits for the service to end, but never longer than
// kMakerServiceStopLimitMs in all (the question included); then the
// installation goes on whatever the service does.
//
// Threads: any; the wait blocks the caller.
#pragma once

#include <cstdint>
#include <string>

namespace zk::platform {
class ServiceControl;
}

namespace zk::installer {

inline constexpr uint32_t kMakerServiceStopLimitMs = 30000;

// The service's name; empty when the product has none.
std::string makerServiceName(int softwareId);

enum class MakerServiceStop {
  noService,  // the product has no service
  notRunning, // the service does not run (or could not be asked about): left alone
  stopped,    // it ran and has stopped
  stopFailed, // it ran and the stop was refused
  gaveUp,     // it ran and did not stop within the limit
};

MakerServiceStop stopMakerServiceOf(int softwareId, const platform::ServiceControl& services);

} // namespace zk::installer
