#include "installer/uninstall_values.h"

#include <string_view>

#include "installer/configure.h"
#include "platform/registry_store.h"

namespace zk::installer {

namespace {

constexpr std::string_view kUninstallKey = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// An uninstall value is read into room for 130 UTF-16 units; longer values
// do not fit. Characters beyond the Basic Multilingual Plane take two units.
constexpr size_t kUninstallValueUnits = 130;

size_t utf16Units(std::string_view text) {
  size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue; // continuation byte
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

} // namespace

UninstallValues::UninstallValues(const CConfigure& configuration) : configuration_(configuration) {}

std::string UninstallValues::key() const { return std::string(kUninstallKey) + configuration_.softwareName(); }

bool UninstallValues::read(const std::string& name, std::string& out) const {
  std::string text;
  const platform::RegistryResult result = platform::RegistryStore::localMachine().readValue(key(), name, text);
  if (result != platform::RegistryResult::ok || utf16Units(text) > kUninstallValueUnits) return false;
  out = std::move(text);
  return true;
}

bool UninstallValues::write(const std::string& name, const std::string& text) const {
  return platform::RegistryStore::localMachine().writeValue(key(), name, text) == platform::RegistryResult::ok;
}

} // namespace zk::installer
