// The system's background services, through systemd: a service "Name" is
// the unit "Name.service", asked about and stopped with the systemctl
// program, started without a shell. The program is the setting ZK_SYSTEMCTL,
// so that tests can put a fake in its place.
//
// Each command is given a limit in clock milliseconds; a systemctl that has
// not answered by then is killed (by its PID) and the command counts as
// timed out. A stop that systemd goes on with after that is its own affair.
//
// Threads: any; an object holds only the program's path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zk::platform {

enum class ServiceCommand {
  succeeded,  // systemctl answered 0
  refused,    // systemctl answered another code (or ended by a signal)
  notStarted, // systemctl could not be started
  timedOut,   // no answer within the limit; systemctl was killed
};

class ServiceControl {
public:
  // By default the systemctl of the setting ZK_SYSTEMCTL.
  ServiceControl();
  explicit ServiceControl(std::string program);

  // "systemctl is-active --quiet Name.service": succeeded when the service
  // runs; refused when it does not (or is not known).
  ServiceCommand isActive(const std::string& service, uint32_t limitMs) const;

  // "systemctl stop --no-ask-password Name.service": systemctl returns once
  // the service has stopped (succeeded) or the stop failed (refused).
  ServiceCommand stop(const std::string& service, uint32_t limitMs) const;

private:
  ServiceCommand run(const std::vector<std::string>& argv, uint32_t limitMs) const;

  std::string program_;
};

} // namespace zk::platform
