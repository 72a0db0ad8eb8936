// What the installation shows and asks while it runs: the operations of the
// main window that the host checks, the download source selection and the
// install flow use. The main window implements it; tests record the calls.
//
// Threads: every operation may be called from the install flow's thread.
// The window carries them out on the main thread in the order they were
// called; ShowMessageBox, GetInstallDir and controlText wait for their
// answer.
#pragma once

#include <string>
#include <string_view>

#include "engine/progress_sink.h"
#include "installer/install_outcome.h"
#include "ui/message_kind.h"

namespace zk::installer {

class InstallDisplay : public engine::DownloadProgressDisplay {
public:
  // detail: what a kind that names something shows (the folder of kind 13).
  virtual void ShowMessageBox(ui::MessageKind kind, const std::string& detail) = 0;
  // The installation is about to report how it failed (its event, box and
  // failed page follow).
  virtual void installFailing(InstallOutcome /*outcome*/) {}
  virtual void ShowProgress(float percent) = 0;
  virtual void ShowInstallFailed() = 0;
  virtual void StopSlideShow() = 0;
  virtual void selectMainTab(int tab) = 0;
  virtual std::string GetInstallDir() = 0;
  virtual int WriteInstalledLanguage() = 0;
  // The text of the named control of the window's layout (empty when it has
  // none).
  virtual std::string controlText(std::string_view name) = 0;
  // The installation has ended, either way: closing now quits, and the
  // window takes its finish-page size.
  virtual void installEnded() = 0;
};

} // namespace zk::installer
