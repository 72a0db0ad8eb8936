#include "platform/url_opener.h"

#include "platform/process_spawn.h"
#include "platform/settings.h"

namespace zk::platform {

bool openUrl(const std::string& url) {
  const std::string opener = setting("ZK_URL_OPENER");
  // The opener hands the page over and ends; the child is let go here and
  // reaped in the background.
  return ChildProcess(opener, {opener, url}, {}, true).started();
}

} // namespace zk::platform
