// The installer's entry point: terminal set-up, single instance, main loop.
#include <easylogging++.h>
#include <iostream>

#include "platform/console.h"
#include "platform/single_instance.h"
#include "report/log_setup.h"

int main(int argc, char** argv) {
  namespace platform = zk::platform;
  if (platform::isHelpArgument(argc, argv)) {
    platform::printUsage(std::cout);
    return 0;
  }
  if (!platform::isDebugArgument(argc, argv)) platform::silenceStandardOutput();
  std::cout << "test" << std::flush;
  zk::report::applyLibraryDefaultLog();

  // Before the serving thread starts, so that it inherits the blocked set.
  platform::blockTerminationSignals();
  platform::SingleInstance instance;
  instance.setOnPresent([] { LOG(INFO) << " [Single Instance]: another start asked to present the window"; });
  if (!instance.acquire()) {
    if (!instance.requestPresent()) LOG(INFO) << " [Single Instance]: the running installer did not answer";
    return 0;
  }
  if (instance.serving()) {
    LOG(INFO) << " [Single Instance]: answering present requests at " << instance.socketPath();
  } else {
    LOG(INFO) << " [Single Instance]: cannot answer present requests at " << instance.socketPath();
  }

  platform::waitForTerminationSignal();
  return 0;
}
