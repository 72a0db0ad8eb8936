#include "platform/url_opener.h"

#include <thread>

#include "platform/process_spawn.h"
#include "platform/settings.h"

namespace zk::platform {

bool openUrl(const std::string& url) {
  const std::string opener = setting("ZK_URL_OPENER");
  const SpawnResult child = spawnProgram(opener, {opener, url}, {}, true);
  if (!child.started()) return false;
  // The opener hands the page over and ends; it is reaped aside so that it
  // leaves no zombie behind.
  std::thread([pid = child.pid] { waitForExit(pid, ~0u); }).detach();
  return true;
}

} // namespace zk::platform
