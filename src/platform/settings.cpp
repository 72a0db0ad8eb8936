#include "platform/settings.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace zk::platform {

namespace {

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// The registry store's folder when ZK_REGISTRY_DIR is not set: the system's
// state folder for root, the user's state folder otherwise.
std::string defaultRegistryFolder() {
  if (::geteuid() == 0) return "/var/lib/zendrik";
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/zendrik";
  return homeFolder() + "/.local/state/zendrik";
}

// The temporary folder when TMPDIR is not set: a folder of the user alone
// that a restart does not empty. The XDG cache folder when it is named (a
// relative one counts as unset), else ~/.cache, or the system's cache
// folder for root.
std::string defaultTempFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return cache;
  return ::geteuid() == 0 ? "/var/cache" : homeFolder() + "/.cache";
}

// The program-files folder when ZK_PROGRAM_FILES is not set.
std::string defaultProgramFilesFolder() { return ::geteuid() == 0 ? "/opt" : homeFolder() + "/.local/opt"; }

} // namespace

const std::vector<SettingInfo>& settingsTable() {
  // Worked out once, for the table and for --help.
  static const std::string registryFolder = defaultRegistryFolder();
  static const std::string programFiles = defaultProgramFilesFolder();
  static const std::string tempFolder = defaultTempFolder();
  // Every default names a host under the reserved .example domain, so nothing
  // the program does by default can reach a real host.
  static const std::vector<SettingInfo> table = {
      {"ZK_WEBLOG_URL", "base address of the web-log service (scheme, host and port, no trailing \"/\")",
       "http://weblog.zendrik.example:8080"},
      {"ZK_SERVICE_ADDRESS_URL", "address file whose text is the current base address of the web-log service",
       "http://www.zendrik.example/downloads/service/softwarelog.txt"},
      {"ZK_GEOLOCATION_URL", "IP geolocation service (one CSV line)", "http://geo.zendrik.example/csv"},
      {"ZK_ANALYTICS_URL", "analytics collector (Measurement Protocol hits are posted here)",
       "http://analytics.zendrik.example/collect"},
      {"ZK_ANALYTICS_TID", "analytics tracking id", "UA-00000000-1"},
      {"ZK_SITE_DOMAINS", "the three site domains (site ids 101, 106, 102), comma-separated",
       "www.zendrik.example,dl.zendrik.example,support.zendrik.example"},
      {"ZK_REGISTRY_DIR", "folder of the registry store (identity, uninstall keys, pending renames)",
       registryFolder.c_str()},
      {"ZK_PROGRAM_FILES", "the program-files folder (the default install folder lies below it)", programFiles.c_str()},
      {"ZK_CA_BUNDLE", "CA bundle for every TLS request (empty: the system's)", ""},
      {"ZK_SIGNING_KEYS",
       "PEM file of the Ed25519 public keys a downloaded setup program must be signed by (replaces the package's; "
       "empty: the package's keys, and without those no signature is required)",
       ""},
      {"http_proxy", "proxy for http addresses (also HTTP_PROXY; all_proxy/ALL_PROXY for any address)", ""},
      {"https_proxy", "proxy for https addresses, reached with CONNECT (also HTTPS_PROXY)", ""},
      {"no_proxy", "hosts reached without the proxy, comma-separated (also NO_PROXY)", ""},
      {"ZK_SYSTEMCTL", "systemctl program that stops the maker's services before installing", "/usr/bin/systemctl"},
      {"ZK_URL_OPENER", "program that opens a web page with the desktop's default handler", "xdg-open"},
      {"TMPDIR", "the temporary folder (work folder and log live below it)", tempFolder.c_str()},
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
