// The look at the machine before the installation: the product must not be
// running, the install folder must be usable, roomy enough and not the
// target of renames waiting for the next restart; the maker's service of the
// product is stopped. A failed check tells the user through the display.
//
// Threads: the main thread (StartInstall). Reads the configuration and work
// folder it is given, which must outlive it; owns the free-space source.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zk::installer {

class CConfigure;
class CWorkFolder;
class InstallDisplay;

class HostChecks {
public:
  // Where checkDiskSpace learns the free bytes of a folder; empty: the file
  // system's answer.
  using FreeSpaceSource = std::function<std::optional<uint64_t>(const std::string& folder)>;

  HostChecks(InstallDisplay& display, const CConfigure& configuration, const CWorkFolder& workFolder);

  void setFreeSpaceSource(FreeSpaceSource source) { freeSpaceSource_ = std::move(source); }

  // False (after the message box) when a process of the product's name runs.
  bool AppIsRunning();
  // The folder to install into, numbered past pending renames and ending
  // in the product's subfolder; none (after the message box) when the
  // display's install folder cannot be used or lacks room.
  std::optional<std::string> prepareInstallFolder();
  static bool hasPendingFileRename(const std::string& folder);
  bool checkDiskSpace();
  void stopMakerService();

private:
  InstallDisplay& display_;
  const CConfigure& configuration_;
  const CWorkFolder& workFolder_;
  FreeSpaceSource freeSpaceSource_;
};

} // namespace zk::installer
