/*
 * Moves the stored identity between the registry store and the caller's strings, and prints what
 * it moved. Reading and writing both take "guid" before "user_id", so an interrupted write can
 * leave a guid without a user id.
 */
#include "report/system_info.h"

#include <cstdio>

#include "platform/registry_store.h"

namespace zk::report {

using platform::RegistryResult;

bool SystemInfo::readIdentity(std::string& guid, std::string& userId) {
  const platform::RegistryStore store = platform::RegistryStore::localMachine();
  const RegistryResult first = store.readValue(kIdentityKey, kGuidValue, guid);
  if (first == RegistryResult::corrupt) std::printf("registry store %s is damaged\n", store.filePath().c_str());
  // On failure guid may still be filled; WebLog::QueryUser keeps it, so a later registration
  // reuses it.
  if (first != RegistryResult::ok) return false;
  if (store.readValue(kIdentityKey, kUserIdValue, userId) != RegistryResult::ok) return false;
  std::printf("read guid: %s user_id: %s\n", guid.c_str(), userId.c_str());
  return true;
}

bool SystemInfo::writeIdentity(const std::string& guid, const std::string& userId) {
  platform::RegistryStore store = platform::RegistryStore::localMachine();
  // The && skips "user_id" when "guid" could not be stored.
  const bool stored = store.writeValue(kIdentityKey, kGuidValue, guid) == RegistryResult::ok &&
                      store.writeValue(kIdentityKey, kUserIdValue, userId) == RegistryResult::ok;
  std::printf("write guid: %s user_id: %s%s\n", guid.c_str(), userId.c_str(), stored ? "" : " (not stored)");
  return stored;
}

} // namespace zk::report
