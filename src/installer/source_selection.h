// Choosing the download address: the address a product page announces, a
// live trial of the candidates (address_trial.h; none when only one is
// left), and the per-machine count of content-delivery downloads refused
// for too many requests, which bars such addresses once it reaches 4. The
// winner's trial files are kept for the download to carry over.
//
// Threads: the install flow's. Reads the configuration and work folder it
// is given and keeps its count in the uninstall values it is given; all
// must outlive it. Owns the kept trial.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zk::installer {

class CConfigure;
class CWorkFolder;
class InstallDisplay;
class UninstallValues;

// The trial files of the address checkRemotePath chose.
struct KeptTrial {
  std::string file;
  std::string taskFile;
};

class SourceSelection {
public:
  SourceSelection(InstallDisplay& display, const CConfigure& configuration, const CWorkFolder& workFolder,
                  const UninstallValues& uninstallValues);

  // The address the configured product page announces, when the page names
  // one and that address answers; else empty.
  std::string getAnnouncedUrl();
  // The candidate to download from; empty (after the message box) when
  // none can be used.
  std::string checkRemotePath(std::vector<std::string> candidates);
  // The trial files of the last choice; none when no trial ran or they were
  // taken.
  const std::optional<KeptTrial>& keptTrial() const { return keptTrial_; }
  std::optional<KeptTrial> takeKeptTrial();
  bool isForbidCDN();
  void increaseRequestTooMuchTimes();

private:
  InstallDisplay& display_;
  const CConfigure& configuration_;
  const CWorkFolder& workFolder_;
  const UninstallValues& uninstallValues_;
  std::optional<KeptTrial> keptTrial_;
};

} // namespace zk::installer
