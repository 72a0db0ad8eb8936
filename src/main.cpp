// The installer's entry point: terminal set-up, single instance, the main
// window and its loop.
#include <atomic>
#include <chrono>
#include <csignal>
#include <unistd.h>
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
  // SIGTERM ends the installer like a system close. A message box runs a
  // loop of its own that a quit does not end; if the loop is still running
  // after a moment, the log is flushed and the process ends at once.
  static std::atomic<bool> loopEnded{false};
  std::thread terminator([raw = host.get(), socket = instance.socketPath()] {
    platform::waitForTerminationSignal();
    raw->post([raw] { raw->quit(0); });
    for (int i = 0; i < 40 && !loopEnded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!loopEnded) {
      ::unlink(socket.c_str());
      zk::ui::endProcessNow(0);
    }
  });
  terminator.detach();

  const int code = host->run();
  loopEnded = true;
  zk::report::CUserLog::shutdownInstance();
  el::Loggers::flushAll();
  // An installation thread that still runs (the user closed the window
  // during the download) must not meet the window's destruction: the
  // process ends here; the task file keeps the download for the next start.
  if (window.installRunning()) zk::ui::endProcessNow(code);
  return code;
}
