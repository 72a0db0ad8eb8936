#include "installer/unattended_exit.h"

#include "installer/install_outcome.h"

#include <algorithm>
#include <array>

namespace zk::installer {

namespace {

constexpr platform::UsageExitCode entry(UnattendedExit code, std::string_view meaning) {
  return {static_cast<int>(code), meaning};
}

constexpr std::array kExits{
    entry(UnattendedExit::installed, "installed"),
    entry(UnattendedExit::notStarted, "the installation could not start"),
    entry(UnattendedExit::badArguments, "bad arguments"),
    entry(UnattendedExit::licenceNotAccepted, "the licence was not accepted (--accept-license is missing)"),
    entry(UnattendedExit::alreadyRunning, "another zendrik-setup is running"),
    entry(UnattendedExit::productRunning, "the product is running; close it first"),
    entry(UnattendedExit::installFolderUnusable, "the install folder cannot be made or written"),
    entry(UnattendedExit::diskSpaceLow, "too little free space for the install folder"),
    entry(UnattendedExit::noDownload, "no download address answered, or the download failed (result -1)"),
    entry(UnattendedExit::networkLost, "the network was lost during the download (result -2)"),
    entry(UnattendedExit::downloadStalled, "the download stalled (result -3)"),
    entry(UnattendedExit::tooManyRequests, "the content-delivery address needed too many requests (result -4)"),
    entry(UnattendedExit::md5Mismatch,
          "the downloaded setup program failed its MD5 check, or its signature is missing, unreadable or wrong"),
    entry(UnattendedExit::setupTimedOut, "the setup program did not finish in time"),
    entry(UnattendedExit::workFolderFailed, "the work folder in the temporary folder could not be made"),
    entry(UnattendedExit::setupFailed, "the setup program ended with an error; nothing was installed"),
    entry(UnattendedExit::diskWriteFailed,
          "the download could not be stored (the disk is full, too small or failing, or the setup file cannot be "
          "written; result -6); run again to resume"),
    entry(UnattendedExit::setupStillRunning,
          "the setup program of an earlier run is still running, so its file cannot be written; "
          "let it finish (or end it), then run again"),
    entry(UnattendedExit::emptyServerFile, "the file on the download server is empty (result -7)"),
    entry(UnattendedExit::serverSizesDisagree,
          "the download server's answers disagree on the file's size (result -8); the log names both sizes"),
    entry(UnattendedExit::terminated, "ended by SIGTERM"),
};

} // namespace

// The span stays valid for the whole run, because kExits has static storage.
std::span<const platform::UsageExitCode> unattendedExitTable() { return kExits; }

std::string_view unattendedExitMeaning(UnattendedExit code) {
  const auto found = std::find_if(kExits.begin(), kExits.end(), [code](const platform::UsageExitCode& e) {
    // Compared as integers, so a number cast to the enum without a matching enumerator finds no
    // row and gives an empty meaning.
    return e.code == static_cast<int>(code);
  });
  return found != kExits.end() ? found->meaning : std::string_view();
}

std::optional<UnattendedExit> exitForMessageBox(ui::MessageKind kind) {
  // The host checks' boxes come before any installation.
  switch (kind) {
  case ui::MessageKind::productRunning: return UnattendedExit::productRunning;
  case ui::MessageKind::installFolderInvalid: return UnattendedExit::installFolderUnusable;
  case ui::MessageKind::diskSpaceLow: return UnattendedExit::diskSpaceLow;
  default: break;
  }
  // A box of the installation without a failure of its own (the address
  // trial's) is told as the first failure that raises it.
  if (const OutcomeReport* report = firstOutcomeWithBox(kind)) return report->exit;
  return std::nullopt;
}

} // namespace zk::installer
