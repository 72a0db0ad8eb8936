// The installation, from the choice of the download address to the finish
// page: download, MD5 (and, where signing keys are configured, signature)
// check, the setup program's run and the outcome. Every step is an
// analytics event and a log line; every failure ends on the finish page
// with Start disabled, most of them after a message box.
//
// Threads: run on the installation's own thread; everything it shows goes
// through the display. Reads and extends (the announced address) the
// configuration it is given, reads the work folder and chooses the address
// with the source selection it is given; all must outlive it. Owns nothing.
#pragma once

#include <string>

#include "ui/message_kind.h"

namespace zk::kit {
class SkinPackage;
} // namespace zk::kit

namespace zk::installer {

class CConfigure;
class CWorkFolder;
class InstallDisplay;
class SourceSelection;

class InstallFlow {
public:
  InstallFlow(InstallDisplay& display, CConfigure& configuration, const CWorkFolder& workFolder,
              SourceSelection& sourceSelection);

  // 0 installed, -1 on the failure outcomes. thankYouLanguage: the
  // interface language whose thank-you page opens after a success (none
  // outside 0..7); package: where the signing keys are looked for.
  int run(int thankYouLanguage, const kit::SkinPackage* package);

  // A setup program of an earlier run that still runs from the setup file
  // is waited for as long as this run's own would be (a run without a
  // user, which nobody could tell), instead of being told at once. Set
  // before run.
  void setWaitForEarlierSetup(bool wait) { waitForEarlierSetup_ = wait; }

private:
  // The finish page (endInstallation), after a failure's event, message box
  // and ShowInstallFailed (failInstallation, -1).
  void endInstallation();
  int failInstallation(const std::string& label, ui::MessageKind kind, bool countTooManyRequests = false,
                       const std::string& detail = {});

  InstallDisplay& display_;
  CConfigure& configuration_;
  const CWorkFolder& workFolder_;
  SourceSelection& sourceSelection_;
  bool waitForEarlierSetup_ = false;
};

} // namespace zk::installer
