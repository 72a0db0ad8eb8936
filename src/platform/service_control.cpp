#include "platform/service_control.h"

#include <sys/wait.h>

#include "platform/process_spawn.h"
#include "platform/settings.h"

namespace zk::platform {

namespace {

std::string unitOf(const std::string& service) { return service + ".service"; }

} // namespace

ServiceControl::ServiceControl() : ServiceControl(setting("ZK_SYSTEMCTL")) {}

ServiceControl::ServiceControl(std::string program) : program_(std::move(program)) {}

ServiceCommand ServiceControl::isActive(const std::string& service, uint32_t limitMs) const {
  return run({program_, "is-active", "--quiet", unitOf(service)}, limitMs);
}

ServiceCommand ServiceControl::stop(const std::string& service, uint32_t limitMs) const {
  // Without --no-ask-password a user's systemctl on a terminal would wait
  // for a password nobody is asked for.
  return run({program_, "stop", "--no-ask-password", unitOf(service)}, limitMs);
}

ServiceCommand ServiceControl::run(const std::vector<std::string>& argv, uint32_t limitMs) const {
  ChildProcess child(program_, argv);
  if (!child.started()) return ServiceCommand::notStarted;
  std::optional<int> status = child.waitFor(limitMs);
  if (!status) {
    // One that ended just at the limit still counts with its own status.
    if (child.kill()) return ServiceCommand::timedOut;
    status = child.waitFor(0);
    if (!status) return ServiceCommand::timedOut;
  }
  return WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? ServiceCommand::succeeded : ServiceCommand::refused;
}

} // namespace zk::platform
