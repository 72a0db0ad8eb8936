// The ways one installation ends, and per way everything the rest of the
// installer says about it: the analytics event it posts, the message box it
// raises and whether the box comes before or after the failed page, whether
// the too-many-requests counter goes up, and the unattended run's exit code
// (whose sentence unattended_exit.h gives). The install flow reports every
// failure from this table, and every reader of a failure asks it.
//
// Threads: constant table and pure functions, any thread.
#pragma once

#include "installer/unattended_exit.h"
#include "ui/message_kind.h"

namespace zk::installer {

enum class InstallOutcome {
  installed,
  workFolderUnusable, // the work folder cannot be made
  setupStillRunning,  // an earlier run's setup program still runs from the setup file
  noDownload,         // download result -1
  networkLost,        // -2
  downloadStalled,    // -3
  tooManyRequests,    // -4, the retry included
  md5Mismatch,        // -5, also a refused signature
  diskWriteFailed,    // -6
  emptyServerFile,    // -7
  sizesDisagree,      // -8
  setupTimedOut,      // the setup program did not end in time
  setupFailed,        // the setup program ended with an error
};

struct OutcomeReport {
  InstallOutcome outcome;
  const char* category; // of the outcome's analytics event
  const char* action;
  // The event's label; null when the outcome's own detail is the label.
  const char* label;
  ui::MessageKind kind; // of its message box
  // The box is raised before the failed page is shown (the download and
  // check failures) or after it (the setup program's failures).
  bool boxBeforeFailedPage;
  bool countTooManyRequests;
  UnattendedExit exit;
};

// The report of outcome; null for installed, which reports no failure.
// Every other outcome has one.
const OutcomeReport* outcomeReport(InstallOutcome outcome);

// The first failure (in the order of InstallOutcome) whose box is of kind;
// null when none raises it.
const OutcomeReport* firstOutcomeWithBox(ui::MessageKind kind);

// The unattended run's exit code when the installation ends so: installed
// for installed, else the code its report gives.
UnattendedExit unattendedExitOf(InstallOutcome outcome);

} // namespace zk::installer
