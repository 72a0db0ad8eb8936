// The exit codes of an unattended run, one per way it can end, with the
// sentence that --help and the run's last line give for each, and the code
// of each failure told by a message box of its own.
//
// Threads: constant tables and pure functions, any thread.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/console.h"
#include "ui/message_kind.h"

namespace zk::installer {

enum class UnattendedExit : int {
  installed = 0,
  notStarted = 1, // no window could be built, or a check refused without saying why
  badArguments = 2,
  licenceNotAccepted = 3,
  alreadyRunning = 4,
  productRunning = 5,        // message kind 3
  installFolderUnusable = 6, // message kind 4
  diskSpaceLow = 7,          // message kind 11
  noDownload = 10,           // download result -1, message kind 8
  networkLost = 11,          // -2, kind 9
  downloadStalled = 12,      // -3, kind 10
  tooManyRequests = 13,      // -4, kind 10
  md5Mismatch = 14,          // -5, kind 7; also a refused signature
  setupTimedOut = 15,        // message kind 6
  workFolderFailed = 16,     // "Unknown", kind 13
  setupFailed = 17,          // the setup program ended with an error, kind 14
  diskWriteFailed = 18,      // -6, kind 12
  setupStillRunning = 19,    // "SetupRunning", kind 15
  emptyServerFile = 20,      // -7, kind 16
  serverSizesDisagree = 21,  // -8, kind 16
  terminated = 143,          // SIGTERM
};

// Every code in ascending order, with its meaning.
std::span<const platform::UsageExitCode> unattendedExitTable();

// The meaning of code; empty for a number outside the table.
std::string_view unattendedExitMeaning(UnattendedExit code);

// The code of a failure told by a box that no failed installation raised
// (unattendedExitOf in install_outcome.h gives the installation's own): a
// host check's by its kind, any other (the address trial's) as the first
// failure of the outcome table that raises it. nullopt for a box that
// reports no failure (the close question, an unknown kind).
std::optional<UnattendedExit> exitForMessageBox(ui::MessageKind kind);

} // namespace zk::installer
