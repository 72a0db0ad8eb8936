#include "installer/install_outcome.h"

#include "report/event_vocabulary.h"

namespace zk::installer {

namespace {

namespace ev = report::events;
using ui::MessageKind;

constexpr OutcomeReport kReports[] = {
    {InstallOutcome::workFolderUnusable, ev::kInfo00, ev::kDownloaderFailed, "Unknown", MessageKind::workFolderUnusable,
     true, false, UnattendedExit::workFolderFailed},
    {InstallOutcome::setupStillRunning, ev::kInfo00, ev::kDownloaderFailed, "SetupRunning",
     MessageKind::setupStillRunning, true, false, UnattendedExit::setupStillRunning},
    {InstallOutcome::noDownload, ev::kInfo00, ev::kDownloaderFailed, "-1", MessageKind::noDownloadAddress, true, false,
     UnattendedExit::noDownload},
    {InstallOutcome::networkLost, ev::kInfo00, ev::kDownloaderFailed, "-2", MessageKind::networkDisconnected, true,
     false, UnattendedExit::networkLost},
    {InstallOutcome::downloadStalled, ev::kInfo00, ev::kDownloaderFailed, "-3", MessageKind::downloadInterrupted, true,
     false, UnattendedExit::downloadStalled},
    {InstallOutcome::tooManyRequests, ev::kInfo00, ev::kDownloaderFailed, "-4", MessageKind::downloadInterrupted, true,
     true, UnattendedExit::tooManyRequests},
    {InstallOutcome::md5Mismatch, ev::kInfo00, ev::kDownloaderFailed, "-5", MessageKind::md5Mismatch, true, false,
     UnattendedExit::md5Mismatch},
    {InstallOutcome::diskWriteFailed, ev::kInfo00, ev::kDownloaderFailed, "-6", MessageKind::diskWriteFailed, true,
     false, UnattendedExit::diskWriteFailed},
    {InstallOutcome::emptyServerFile, ev::kInfo00, ev::kDownloaderFailed, "-7", MessageKind::serverFileUnusable, true,
     false, UnattendedExit::emptyServerFile},
    {InstallOutcome::sizesDisagree, ev::kInfo00, ev::kDownloaderFailed, "-8", MessageKind::serverFileUnusable, true,
     false, UnattendedExit::serverSizesDisagree},
    {InstallOutcome::setupTimedOut, ev::kInfo, ev::kInstallFailed, "", MessageKind::installTimedOut, false, false,
     UnattendedExit::setupTimedOut},
    // Its label says how the setup program ended ("exit N", "signal N").
    {InstallOutcome::setupFailed, ev::kInfo, ev::kInstallFailed, nullptr, MessageKind::setupFailed, false, false,
     UnattendedExit::setupFailed},
};

} // namespace

const OutcomeReport* outcomeReport(InstallOutcome outcome) {
  for (const OutcomeReport& report : kReports) {
    if (report.outcome == outcome) return &report;
  }
  return nullptr;
}

const OutcomeReport* firstOutcomeWithBox(ui::MessageKind kind) {
  for (const OutcomeReport& report : kReports) {
    if (report.kind == kind) return &report;
  }
  return nullptr;
}

UnattendedExit unattendedExitOf(InstallOutcome outcome) {
  return outcome == InstallOutcome::installed ? UnattendedExit::installed : outcomeReport(outcome)->exit;
}

} // namespace zk::installer
