// SystemInfo: what one identification step needs from the machine — the
// computer name, local IP address and operating-system text (through a
// SystemProbe) — and the stored identity, the values "guid" and "user_id" of
// the registry key "SOFTWARE\\GuidGuid13" (registry store of
// HKEY_LOCAL_MACHINE, platform/registry_store.h).
//
// Made for one step and dropped after it. Prints the identity values it
// reads and writes to standard output (the diagnostic console).
//
// Threads: one thread per object; the registry store itself is safe across
// threads and processes.
#pragma once

#include <string>

#include "platform/system_probe.h"

namespace zk::report {

class SystemInfo {
public:
  static constexpr const char* kIdentityKey = "SOFTWARE\\GuidGuid13";
  static constexpr const char* kGuidValue = "guid";
  static constexpr const char* kUserIdValue = "user_id";

  explicit SystemInfo(platform::SystemProbe& probe) : probe_(probe) {}

  std::string computerName() { return probe_.computerName(); }
  std::string localIpAddress() { return probe_.localIpAddress(); }
  std::string operatingSystem() { return probe_.operatingSystem(); }

  // Reads "guid", then "user_id"; stops at the first that cannot be read
  // (what was read stays in the out-parameters). True when both were read.
  bool readIdentity(std::string& guid, std::string& userId);
  // Writes both values, creating the key. True when both were stored.
  bool writeIdentity(const std::string& guid, const std::string& userId);

private:
  platform::SystemProbe& probe_;
};

} // namespace zk::report
