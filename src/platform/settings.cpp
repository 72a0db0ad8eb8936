#include "platform/settings.h"

#include <cstdlib>
#include <cstring>

namespace zk::platform {

const std::vector<SettingInfo>& settingsTable() {
  // Every default names a host under the reserved .example domain, so nothing
  // the program does by default can reach a real host.
  static const std::vector<SettingInfo> table = {
      {"ZK_WEBLOG_URL", "base address of the web-log service", "http://weblog.zendrik.example/"},
      {"ZK_SERVICE_ADDRESS_URL", "address file of the web-log service",
       "http://www.zendrik.example/downloads/service/softwarelog.txt"},
      {"ZK_GEOLOCATION_URL", "geolocation service", "http://geo.zendrik.example/csv"},
      {"ZK_ANALYTICS_URL", "analytics collector", "http://analytics.zendrik.example/collect"},
      {"ZK_ANALYTICS_TID", "analytics tracking id", "UA-00000000-1"},
      {"ZK_SITE_DOMAINS", "the three site domains, comma-separated",
       "www.zendrik.example,dl.zendrik.example,support.zendrik.example"},
      {"ZK_CA_BUNDLE", "CA bundle for every TLS request (empty: the system's)", ""},
      {"TMPDIR", "the temporary folder (work folder and log live below it)", "/tmp"},
      {"ZK_CLOCK_SPEED", "tests only: run every wait this many times faster", "1"},
  };
  return table;
}

std::string setting(const char* variable) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') return value;
  for (const auto& entry : settingsTable()) {
    if (std::strcmp(entry.variable, variable) == 0) return entry.defaultValue;
  }
  return {};
}

std::string caBundle() {
  const char* value = std::getenv("ZK_CA_BUNDLE");
  return (value != nullptr) ? value : "";
}

} // namespace zk::platform
