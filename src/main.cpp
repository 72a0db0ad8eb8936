// The installer's entry point: terminal set-up, single instance, the main
// window and its loop.
#include <csignal>
#include <cstdio>
#include <easylogging++.h>
#include <iostream>
#include <thread>

#include "Common/install_ui_mainwnd.h"
#include "kit/embedded_package.h"
#include "kit/gtk_host.h"
#include "platform/console.h"
#include "platform/single_instance.h"
#include "report/log_setup.h"
#include "report/user_log.h"
#include "ui/process_exit.h"

int main(int argc, char** argv) {
  namespace platform = zk::platform;
  if (platform::isHelpArgument(argc, argv)) {
    platform::printUsage(std::cout);
    return 0;
  }
  if (!platform::isDebugArgument(argc, argv)) platform::silenceStandardOutput();
  std::cout << "test" << std::flush;
  zk::report::applyLibraryDefaultLog();

  // Before any thread starts, so that every thread inherits the blocked set
  // and SIGTERM reaches only the thread that waits for it.
  platform::blockTerminationSignals();
  platform::SingleInstance instance;
  if (!instance.acquire()) {
    instance.requestPresent();
    return 0;
  }

  auto host = zk::kit::GtkHost::create();
  if (!host) {
    std::fprintf(stderr, "zendrik-setup: no display to show the installer window on\n");
    return 1;
  }
  host->setPackage(&zk::kit::embeddedSkinPackage());

  zk::installer::InstallUIMainWnd window;
  if (!window.create(*host, nullptr, {"Zendrik Setup"})) return 1;
  window.centerWindow();
  window.showWindow(true, true);

  // A second start presents this window.
  instance.setOnPresent([&window, raw = host.get()] {
    LOG(INFO) << " [Single Instance]: another start asked to present the window";
    raw->post([&window] {
      window.sendSysCommand(zk::kit::SysCommand::restore);
      window.showWindow(true, true);
    });
  });
  LOG(INFO) << " [Single Instance]: " << (instance.serving() ? "answering present requests at "
                                                                : "cannot answer present requests at ")
            << instance.socketPath();
  // SIGTERM ends the installer like a system close, also while a message
  // box runs its own loop: the log is flushed and the process ends at once.
  std::thread terminator([raw = host.get()] {
    platform::waitForTerminationSignal();
    raw->post([] { zk::ui::endProcessNow(0); });
  });
  terminator.detach();

  const int code = host->run();
  zk::report::CUserLog::shutdownInstance();
  el::Loggers::flushAll();
  return code;
}
