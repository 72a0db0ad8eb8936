// The main window's look at the machine before it installs: the product must
// not be running, the install folder must be usable, roomy enough and not
// the target of renames waiting for the next restart; the maker's service of
// the product is stopped. The product's uninstall key doubles as a small
// store for the download-source choice.
#include <easylogging++.h>
#include <unistd.h>

#include "installer/install_paths.h"
#include "installer/install_ui_mainwnd.h"
#include "installer/maker_service.h"
#include "installer/work_folder.h"
#include "installer/configure.h"
#include "kit/edit.h"
#include "kit/tab_layout.h"
#include "platform/disk_space.h"
#include "platform/file_system.h"
#include "platform/process_list.h"
#include "platform/registry_store.h"
#include "platform/service_control.h"

namespace zk::installer {

namespace {

// The install drive must have more than this free, whatever the product.
constexpr uint64_t kRequiredFreeBytes = 314572800;

constexpr std::string_view kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr std::string_view kPendingRenamesValue = "PendingFileRenameOperations";
constexpr std::string_view kUninstallKey = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// An uninstall value is read into room for 130 UTF-16 units; longer values
// do not fit. Characters beyond the Basic Multilingual Plane take two units.
constexpr size_t kUninstallValueUnits = 130;

size_t utf16Units(std::string_view text) {
  size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue; // continuation byte
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string uninstallKey(const CConfigure& configuration) {
  return std::string(kUninstallKey) + configuration.softwareName();
}

std::string withoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

} // namespace

bool InstallUIMainWnd::AppIsRunning() {
  const auto processes = platform::runningProcesses();
  if (!processes) return false;
  const std::string wanted = configuration_ != nullptr ? configuration_->processName() : std::string();
  for (const platform::ProcessEntry& process : *processes) {
    if (process.name != wanted) continue;
    LOG(INFO) << process.name << "," << wanted << "ID:" << process.pid;
    ShowMessageBox(ui::MessageKind::productRunning);
    return false;
  }
  return true;
}

bool InstallUIMainWnd::prepareInstallFolder() {
  // A separator typed at the end would otherwise end up inside the numbered
  // folder's name ("Lumivo/ 1").
  std::string folder = withoutTrailingSlashes(GetInstallDir());
  // The setup program has to write into the folder; a folder that exists
  // but cannot be written is as useless as one that cannot be made.
  if (!isUsableInstallFolder(folder) || !platform::createFolders(folder) ||
      ::access(folder.c_str(), W_OK | X_OK) != 0) {
    ShowMessageBox(ui::MessageKind::installFolderInvalid);
    return false;
  }
  if (!checkDiskSpace()) return false;

  if (hasPendingFileRename(folder)) {
    postEvent("DownloaderInfo00", "ProcessNeedRestartSign");
    std::string numbered;
    for (int number = 1;; ++number) {
      numbered = folder + " " + std::to_string(number);
      if (!hasPendingFileRename(numbered)) break;
    }
    folder = numbered;
  }

  std::string temp, subfolder, downloadUrl;
  if (workFolder_ != nullptr) workFolder_->prepareTempFolder(temp, subfolder, downloadUrl);
  if (folder.find(subfolder) == std::string::npos) folder += "/" + subfolder;
  setText(pathEdit_, folder);
  if (mainTabs_ != nullptr) mainTabs_->selectItem(1);
  if (pageTabs_ != nullptr) pageTabs_->selectItem(1);
  return true;
}

bool InstallUIMainWnd::hasPendingFileRename(const std::string& folder) {
  std::vector<std::string> entries;
  if (platform::RegistryStore::localMachine().readMultiString(kSessionManagerKey, kPendingRenamesValue, entries) !=
      platform::RegistryResult::ok) {
    return false;
  }
  // Sources and targets alike. A deletion's target is an empty entry; it
  // does not end the list, so the renames after it still count.
  const std::string below = folder + "/";
  for (const std::string& entry : entries) {
    if (entry.find(below) != std::string::npos) return true;
  }
  return false;
}

bool InstallUIMainWnd::checkDiskSpace() {
  const std::string folder = GetInstallDir();
  const std::optional<uint64_t> available =
      freeSpaceSource_ ? freeSpaceSource_(folder) : platform::freeDiskBytes(folder);
  if (available && *available > kRequiredFreeBytes) return true;
  ShowMessageBox(ui::MessageKind::diskSpaceLow);
  return false;
}

void InstallUIMainWnd::stopMakerService() {
  if (configuration_ == nullptr) return;
  const int softwareId = configuration_->softwareId();
  const MakerServiceStop result = stopMakerServiceOf(softwareId, platform::ServiceControl());
  if (result != MakerServiceStop::noService) {
    LOG(INFO) << " [Stop Service]: " << makerServiceName(softwareId) << " " << static_cast<int>(result);
  }
}

bool InstallUIMainWnd::readUninstallValue(const std::string& name, std::string& out) {
  if (configuration_ == nullptr) return false;
  std::string text;
  const platform::RegistryResult result =
      platform::RegistryStore::localMachine().readValue(uninstallKey(*configuration_), name, text);
  if (result != platform::RegistryResult::ok || utf16Units(text) > kUninstallValueUnits) return false;
  out = std::move(text);
  return true;
}

bool InstallUIMainWnd::writeUninstallValue(const std::string& name, const std::string& text) {
  if (configuration_ == nullptr) return false;
  return platform::RegistryStore::localMachine().writeValue(uninstallKey(*configuration_), name, text) ==
         platform::RegistryResult::ok;
}

} // namespace zk::installer
