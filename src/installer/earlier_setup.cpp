#include "installer/earlier_setup.h"

#include <easylogging++.h>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process_list.h"

namespace zk::installer {

namespace {

struct RunningSetup {
  bool running = false;
  std::string processes; // "PID 12, 34"; empty when none can be seen
};

// Either sign is enough: a kernel that refuses the write, or a process whose
// executable is the file (also seen where writing a running program is
// allowed, and would break it).
RunningSetup runningSetup(const std::string& setupFile) {
  RunningSetup setup;
  for (const pid_t pid : platform::processesRunning(setupFile)) {
    setup.processes += (setup.processes.empty() ? "PID " : ", ") + std::to_string(pid);
  }
  setup.running = !setup.processes.empty() || platform::isRunningProgram(setupFile);
  return setup;
}

std::string named(const RunningSetup& setup) { return setup.processes.empty() ? "" : " (" + setup.processes + ")"; }

} // namespace

bool earlierSetupHasEnded(const std::string& setupFile, uint32_t waitMs, uint32_t pollMs) {
  RunningSetup setup = runningSetup(setupFile);
  if (!setup.running) return true;
  LOG(INFO) << " [Error]: the setup program " << setupFile << " of an earlier run is still running" << named(setup)
            << (waitMs > 0 ? ", waiting " + std::to_string(waitMs / 1000) + " s for it to end" : std::string())
            << "; its file cannot be written meanwhile";
  auto& clock = platform::clock();
  const uint32_t start = clock.tickCount();
  while (clock.tickCount() - start < waitMs) {
    clock.sleep(pollMs);
    setup = runningSetup(setupFile);
    if (!setup.running) {
      LOG(INFO) << " [Earlier Setup]: it has ended after " << (clock.tickCount() - start) / 1000
                << " s; the installation goes on";
      return true;
    }
  }
  if (waitMs > 0) LOG(INFO) << " [Error]: the setup program of the earlier run is still running" << named(setup);
  return false;
}

} // namespace zk::installer
