/*
 * Builds the process environment from one test folder and a local address, and derives the
 * product's expected paths from that same folder, so the "/programs" part must match in both
 * places.
 */
#include "closed_services.h"

#include <cstdlib>

namespace zk::installertest {

void useClosedServices(const std::string& folder, const std::string& locale) {
  const std::string closed = "http://127.0.0.1:9";
  const std::pair<const char*, std::string> settings[] = {
      {"TMPDIR", folder},
      {"ZK_REGISTRY_DIR", folder + "/registry"},
      {"ZK_PROGRAM_FILES", folder + "/programs"},
      {"ZK_WEBLOG_URL", closed},
      {"ZK_SERVICE_ADDRESS_URL", closed + "/a.txt"},
      {"ZK_ANALYTICS_URL", closed + "/collect"},
      {"ZK_GEOLOCATION_URL", closed + "/csv"},
      {"LC_ALL", locale},
  };
  // The last argument replaces values already set, so a later call with another folder takes full
  // effect.
  for (const auto& [name, value] : settings) ::setenv(name, value.c_str(), 1);
}

std::string productFolder(const std::string& folder) { return folder + "/programs/Zendrik/Zendrik Lumivo"; }

std::string productProgram(const std::string& folder) { return productFolder(folder) + "/Lumivo_NetFrameCheck.exe"; }

} // namespace zk::installertest
