#include "installer/unattended_exit.h"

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

struct LabelExit {
  std::string_view label;
  UnattendedExit code;
};

constexpr LabelExit kLabels[] = {
    {"-1", UnattendedExit::noDownload},
    {"-2", UnattendedExit::networkLost},
    {"-3", UnattendedExit::downloadStalled},
    {"-4", UnattendedExit::tooManyRequests},
    {"-5", UnattendedExit::md5Mismatch},
    {"-6", UnattendedExit::diskWriteFailed},
    {"-7", UnattendedExit::emptyServerFile},
    {"-8", UnattendedExit::serverSizesDisagree},
    {"Unknown", UnattendedExit::workFolderFailed},
    {"SetupRunning", UnattendedExit::setupStillRunning},
};

} // namespace

std::span<const platform::UsageExitCode> unattendedExitTable() { return kExits; }

std::string_view unattendedExitMeaning(UnattendedExit code) {
  const auto found = std::find_if(kExits.begin(), kExits.end(), [code](const platform::UsageExitCode& e) {
    return e.code == static_cast<int>(code);
  });
  return found != kExits.end() ? found->meaning : std::string_view();
}

std::optional<UnattendedExit> exitForMessageBox(ui::MessageKind kind, std::string_view failureLabel) {
  if (!failureLabel.empty()) {
    for (const LabelExit& known : kLabels) {
      if (known.label == failureLabel) return known.code;
    }
    return std::nullopt;
  }
  switch (kind) {
  case ui::MessageKind::productRunning: return UnattendedExit::productRunning;
  case ui::MessageKind::installFolderInvalid: return UnattendedExit::installFolderUnusable;
  case ui::MessageKind::diskSpaceLow: return UnattendedExit::diskSpaceLow;
  case ui::MessageKind::installTimedOut: return UnattendedExit::setupTimedOut;
  case ui::MessageKind::md5Mismatch: return UnattendedExit::md5Mismatch;
  case ui::MessageKind::noDownloadAddress: return UnattendedExit::noDownload;
  case ui::MessageKind::networkDisconnected: return UnattendedExit::networkLost;
  case ui::MessageKind::downloadInterrupted: return UnattendedExit::downloadStalled;
  case ui::MessageKind::diskWriteFailed: return UnattendedExit::diskWriteFailed;
  case ui::MessageKind::workFolderUnusable: return UnattendedExit::workFolderFailed;
  case ui::MessageKind::setupFailed: return UnattendedExit::setupFailed;
  case ui::MessageKind::setupStillRunning: return UnattendedExit::setupStillRunning;
  case ui::MessageKind::serverFileUnusable: return UnattendedExit::emptyServerFile;
  case ui::MessageKind::cancelInstall: return std::nullopt;
  }
  return std::nullopt;
}

} // namespace zk::installer
