/*
 * Answers from the system's interface list unless a replacement is installed; the query keeps no
 * state, so each call sees the interfaces as they are then.
 */
#include "platform/connectivity.h"

#include <atomic>
#include <ifaddrs.h>
#include <net/if.h>

namespace zk::platform {

namespace {

class SystemConnectivity final : public Connectivity {
public:
  bool isConnected() override {
    ifaddrs* list = nullptr;
    // A list that cannot be read counts as no connection.
    if (::getifaddrs(&list) != 0) return false;
    bool connected = false;
    // Stopping at the first match keeps a later entry from overwriting it.
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
      const unsigned flags = entry->ifa_flags;
      connected = entry->ifa_addr != nullptr && (flags & IFF_UP) != 0 && (flags & IFF_LOOPBACK) == 0;
    }
    ::freeifaddrs(list);
    return connected;
  }
};

std::atomic<Connectivity*> installed{nullptr};

} // namespace

Connectivity& connectivity() {
  static SystemConnectivity system;
  Connectivity* replacement = installed.load(std::memory_order_acquire);
  return replacement != nullptr ? *replacement : system;
}

void setConnectivity(Connectivity* replacement) { installed.store(replacement, std::memory_order_release); }

} // namespace zk::platform
