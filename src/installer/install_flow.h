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

#include <cstdint>
#include <optional>
#include <string>

#include "installer/install_outcome.h"

namespace zk::engine {
class CDownLoadImpl;
} // namespace zk::engine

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

  // How the installation ended; every failure has been reported (event,
  // message box, failed page, finish page) as install_outcome.h lists it.
  // thankYouLanguage: the interface language whose thank-you page opens
  // after a success (none outside 0..7); package: where the signing keys
  // are looked for.
  InstallOutcome run(int thankYouLanguage, const kit::SkinPackage* package);

  // A setup program of an earlier run that still runs from the setup file
  // is waited for as long as this run's own would be (a run without a
  // user, which nobody could tell), instead of being told at once. Set
  // before run.
  void setWaitForEarlierSetup(bool wait) { waitForEarlierSetup_ = wait; }

private:
  // A failed step: its outcome and what its box names (or, for the setup
  // program's failure, its event's label).
  struct Failure {
    InstallOutcome outcome;
    std::string detail;
  };
  // Each step of the installation, in the order run takes them; a step that
  // fails returns its failure and nothing after it runs.
  std::optional<Failure> prepareWorkFolder();
  std::optional<Failure> waitForEarlierSetup();
  std::string chooseAddress();
  void prepareDownload();
  std::optional<Failure> download(engine::CDownLoadImpl& downloads, const std::string& address,
                                  std::string& downloadedFrom);
  std::optional<Failure> checkDownload(engine::CDownLoadImpl& downloads, const kit::SkinPackage* package,
                                       const std::string& downloadedFrom);
  std::optional<Failure> runSetup();
  void finish(int thankYouLanguage);

  // The address after used in the configuration's list, from its start;
  // nullopt when every address is that one.
  std::optional<std::string> firstOtherAddress(const std::string& used) const;
  // The finish page (endInstallation), after a failure's event, message box
  // and ShowInstallFailed (report, in the order the outcome gives).
  void endInstallation();
  InstallOutcome report(const Failure& failure);

  InstallDisplay& display_;
  CConfigure& configuration_;
  const CWorkFolder& workFolder_;
  SourceSelection& sourceSelection_;
  bool waitForEarlierSetup_ = false;
  uint32_t t0_ = 0; // the flow's start, clock milliseconds
  uint32_t t1_ = 0; // the address is chosen
  uint32_t t2_ = 0; // the download step has returned
};

} // namespace zk::installer
