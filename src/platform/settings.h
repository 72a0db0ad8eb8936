// The installer's settings: compiled-in defaults, each overridable by an
// environment variable. This module is the only place that reads them.
#pragma once

#include <string>
#include <vector>

namespace zk::platform {

struct SettingInfo {
  const char* variable; // environment variable
  const char* meaning;  // one line for --help
  const char* defaultValue;
};

// Every setting, in the order --help lists them.
const std::vector<SettingInfo>& settingsTable();

// The value of a setting: the environment variable when it is set and not
// empty, else the default of the table (empty for an unknown name).
std::string setting(const char* variable);

// The CA bundle for TLS requests; empty means the system's default store.
std::string caBundle();

} // namespace zk::platform
