// The installer's entry point: terminal set-up, single instance, then the
// main window and its loop, either on the display or, for an unattended run,
// on the headless host.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <easylogging++.h>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

#include "installer/install_ui_mainwnd.h"
#include "installer/unattended_exit.h"
#include "installer/unattended_install.h"
#include "kit/embedded_package.h"
#include "kit/gtk_host.h"
#include "kit/headless_host.h"
#include "language/language_table.h"
#include "language/ui_language.h"
#include "platform/console.h"
#include "platform/single_instance.h"
#include "report/log_setup.h"
#include "report/user_log.h"
#include "ui/connecting_wnd.h"
#include "ui/process_exit.h"

namespace {

namespace platform = zk::platform;
using zk::installer::UnattendedExit;

std::atomic<bool> loopEnded{false};

// SIGTERM ends the run like a system close, with code. A message box runs a
// loop of its own that a quit does not end; if the loop is still running
// after a moment, the log is flushed and the process ends at once.
void endOnTermination(zk::kit::Host& host, std::string socket, int code) {
  std::thread([&host, socket = std::move(socket), code] {
    platform::waitForTerminationSignal();
    host.post([&host, code] { host.quit(code); });
    for (int i = 0; i < 40 && !loopEnded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!loopEnded) {
      ::unlink(socket.c_str());
      zk::ui::endProcessNow(code);
    }
  }).detach();
}

// After the loop: the analytics sender and the log are finished. An
// installation thread that still runs (the window was closed during the
// download, or SIGTERM came) must not meet the window's destruction: the
// process ends here; the task file keeps the download for the next start.
int endRun(const zk::installer::InstallUIMainWnd& window, int code) {
  loopEnded = true;
  zk::report::CUserLog::shutdownInstance();
  el::Loggers::flushAll();
  if (window.installRunning()) zk::ui::endProcessNow(code);
  return code;
}

int runWindow(platform::SingleInstance& instance) {
  auto host = zk::kit::GtkHost::create();
  if (!host) {
    std::fprintf(stderr, "zendrik-setup: no display to show the installer window on\n");
    return 1;
  }
  host->setPackage(&zk::kit::embeddedSkinPackage());

  // Something on the screen before the main window is built and its
  // configuration has come. Cancel there ends the run like the close button
  // before an installation; the configuration request cannot be cut short.
  auto connecting = std::make_unique<zk::ui::ConnectingWnd>([socket = instance.socketPath()] {
    LOG(INFO) << " [Start]: cancelled while connecting to the configuration service";
    ::unlink(socket.c_str());
    zk::ui::endProcessNow(zk::installer::InstallUIMainWnd::kExitCode);
  });
  const int language = zk::language::countryOf(zk::language::userDefaultUILanguage()).languageIndex;
  zk::installer::InstallUIMainWnd window;
  // SIGTERM is answered from here on, also while the configuration loads.
  endOnTermination(*host, instance.socketPath(), zk::installer::InstallUIMainWnd::kExitCode);
  if (connecting->open(*host, language)) window.setConnectingWindow(connecting.get());
  if (!window.create(*host, nullptr, {"Zendrik Setup"})) return 1;
  window.setConnectingWindow(nullptr);
  window.centerWindow();
  window.showWindow(true, true);
  connecting.reset();

  // A second start presents this window.
  instance.setOnPresent([&window, raw = host.get()] {
    LOG(INFO) << " [Single Instance]: another start asked to present the window";
    raw->post([&window] {
      window.sendSysCommand(zk::kit::SysCommand::restore);
      window.showWindow(true, true);
    });
  });
  LOG(INFO) << " [Single Instance]: "
            << (instance.serving() ? "answering present requests at " : "cannot answer present requests at ")
            << instance.socketPath();
  return endRun(window, host->run());
}

int runUnattended(const platform::UnattendedArguments& arguments, std::FILE* terminal,
                  platform::SingleInstance& instance) {
  zk::kit::HeadlessHost host;
  host.setRealTime(true);
  host.setPackage(&zk::kit::embeddedSkinPackage());
  zk::installer::InstallUIMainWnd window;
  zk::installer::UnattendedInstall run(arguments, terminal, stderr);
  if (!run.open(host, window)) return endRun(window, static_cast<int>(UnattendedExit::notStarted));
  endOnTermination(host, instance.socketPath(), static_cast<int>(UnattendedExit::terminated));
  return endRun(window, run.run());
}

} // namespace

int main(int argc, char** argv) {
  if (platform::isHelpArgument(argc, argv)) {
    platform::printUsage(std::cout, zk::installer::unattendedExitTable(),
                         zk::installer::UnattendedInstall::languageCodes());
    return 0;
  }
  if (platform::isVersionArgument(argc, argv)) {
    std::cout << "zendrik-setup " << zk::report::installerVersion() << "\n";
    return 0;
  }
  std::optional<platform::UnattendedArguments> unattended;
  if (platform::isUnattendedCommandLine(argc, argv)) {
    std::string error;
    unattended = platform::parseUnattendedArguments(argc, argv, error);
    if (!unattended) {
      std::fprintf(stderr, "zendrik-setup: %s (see zendrik-setup --help)\n", error.c_str());
      return static_cast<int>(UnattendedExit::badArguments);
    }
    if (const auto refused = zk::installer::UnattendedInstall::refuse(*unattended, stderr)) {
      return static_cast<int>(*refused);
    }
  }

  // Every window is drawn from the skin package in the program's own file.
  if (const std::string problem = zk::kit::embeddedSkinProblem(); !problem.empty()) {
    std::fprintf(stderr, "zendrik-setup: no skin package: %s\n", problem.c_str());
    return 1;
  }

  // An unattended run writes its progress to the terminal it was started
  // from; everything else printed goes nowhere, as in a window run.
  std::FILE* terminal = unattended ? platform::keepTerminal() : nullptr;
  if (!platform::isDebugArgument(argc, argv)) platform::silenceStandardOutput();
  std::cout << "test" << std::flush;
  zk::report::applyLibraryDefaultLog();

  // Before any thread starts, so that every thread inherits the blocked set
  // and SIGTERM reaches only the thread that waits for it.
  platform::blockTerminationSignals();
  platform::SingleInstance instance;
  if (!instance.acquire()) {
    if (unattended) {
      std::fprintf(stderr, "zendrik-setup: another zendrik-setup is running\n");
      return static_cast<int>(UnattendedExit::alreadyRunning);
    }
    instance.requestPresent();
    return 0;
  }
  return unattended ? runUnattended(*unattended, terminal, instance) : runWindow(instance);
}
