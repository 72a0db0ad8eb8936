// An installation without a user, for administrators and scripts
// (zendrik-setup --unattended --accept-license [--dir PATH] [--language
// CODE]). The main window's own controller does the work on the headless
// host in real time: InitWindow loads the configuration and picks the
// language, StartInstall runs the host checks and starts the installation
// thread, exactly as after a press of Install. The answers a user would
// give come from the command line: the language is chosen in the list, the
// folder typed into the path field; nothing is asked.
//
// How the run learns its end: the installation's outcome
// (InstallUIMainWnd::installOutcome) gives the exit code through the
// outcome table (install_outcome.h). Every message box the controller
// raises is reported to it before it shows (setMessageBoxObserver), and the
// installation tells it its failure before it reports it
// (setFailureObserver), so that it knows which boxes are the
// installation's; a box of its own (a host check's, the address trial's)
// gives the code by its kind instead (unattended_exit.h). The box itself is
// then closed the way a window manager closes it, which takes none of its
// answers (the boxes of the download failures end the process with 0 on
// any answer, so in the window nothing after such a box is seen, and
// nothing after it changes the code here). The run ends once the
// installation thread has returned, or at once when a host check refused.
// No thank-you page is opened.
//
// Output: the progress on a copy of the terminal (terminal_progress.h),
// the last line naming the product and folder on success; on failure a
// line on standard error with the meaning of the exit code and the text
// the box would have shown.
//
// Threads: main thread, except the observer and the event forwarding,
// which the installation thread calls (the outcome is guarded).
#pragma once

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "installer/install_outcome.h"
#include "installer/terminal_progress.h"
#include "installer/unattended_exit.h"
#include "kit/host.h"
#include "platform/console.h"

namespace zk::kit {
class HeadlessHost;
class WindowCore;
} // namespace zk::kit

namespace zk::installer {

class InstallUIMainWnd;

class UnattendedInstall final {
public:
  // The progress is looked at this often (clock milliseconds).
  static constexpr uint32_t kTickMs = 200;

  // The language index of a code of the language table ("en", "de", ...);
  // -1 for any other text.
  static int languageIndexOf(std::string_view code);
  // Every code, separated by blanks, for --help and for a refused code.
  static std::string languageCodes();

  // The checks made before anything starts: a language code the table does
  // not know (badArguments), a licence not accepted (licenceNotAccepted).
  // Writes the reason to errors; nullopt when the run may go on.
  static std::optional<UnattendedExit> refuse(const platform::UnattendedArguments& arguments, std::FILE* errors);

  // terminal receives the progress and the success line (not owned; may be
  // null), errors the failure lines.
  UnattendedInstall(platform::UnattendedArguments arguments, std::FILE* terminal, std::FILE* errors);
  ~UnattendedInstall();
  UnattendedInstall(const UnattendedInstall&) = delete;
  UnattendedInstall& operator=(const UnattendedInstall&) = delete;

  // Builds window on host (which must run in real time) and gives it the
  // command line's language and folder. False when the window could not be
  // built or the language could not be chosen (the reason is written).
  bool open(kit::HeadlessHost& host, InstallUIMainWnd& window);

  // Starts the installation, runs the host's loop until it has ended, and
  // writes the result; the exit code. A quit of the loop from elsewhere
  // (SIGTERM) ends the run with that quit's code.
  int run();

private:
  void installFailing(InstallOutcome outcome);
  void messageBoxRaised(ui::MessageKind kind, const std::string& detail);
  void closeBox(kit::WindowCore& box);
  void startInstall();
  void tick();
  void writeResult(int code);

  const platform::UnattendedArguments arguments_;
  std::FILE* const terminal_;
  std::FILE* const errors_;
  TerminalProgress progress_;
  kit::HeadlessHost* host_ = nullptr;
  InstallUIMainWnd* window_ = nullptr;
  kit::Host::TimerId timer_ = 0;
  bool started_ = false;   // main thread: StartInstall has returned
  bool announced_ = false; // main thread: the folder line is written

  std::mutex mutex_;                         // guards the fields below
  std::optional<InstallOutcome> failing_;    // the installation's failure not yet matched with its box
  std::optional<UnattendedExit> boxFailure_; // told by the last box of its own
  // A box was raised whose every answer ends the process: in the window the
  // run ends there, so no later box changes the exit code or the text told.
  bool endingBoxRaised_ = false;
  bool boxAfterTheEnd_ = false; // the box being shown came after such a box
  std::string boxText_;         // what the last failure's box said
  // What the server showed of a download failure the box does not name (the
  // box blames the network); told instead of the box's text.
  std::string downloadDetail_;
};

} // namespace zk::installer
