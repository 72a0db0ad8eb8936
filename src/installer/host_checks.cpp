#include "installer/host_checks.h"

#include <easylogging++.h>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "installer/configure.h"
#include "installer/install_display.h"
#include "installer/install_paths.h"
#include "installer/maker_service.h"
#include "installer/work_folder.h"
#include "platform/disk_space.h"
#include "platform/file_system.h"
#include "platform/process_list.h"
#include "platform/registry_store.h"
#include "platform/service_control.h"
#include "report/event_sink.h"
#include "report/event_vocabulary.h"

namespace zk::installer {

namespace {

// The install drive must have more than this free, whatever the product.
constexpr uint64_t kRequiredFreeBytes = 314572800;

constexpr std::string_view kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr std::string_view kPendingRenamesValue = "PendingFileRenameOperations";

std::string withoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

} // namespace

HostChecks::HostChecks(InstallDisplay& display, const CConfigure& configuration, const CWorkFolder& workFolder)
    : display_(display), configuration_(configuration), workFolder_(workFolder) {}

bool HostChecks::AppIsRunning() {
  const auto processes = platform::runningProcesses();
  if (!processes) return false;
  const std::string wanted = configuration_.processName();
  for (const platform::ProcessEntry& process : *processes) {
    if (process.name != wanted) continue;
    LOG(INFO) << process.name << "," << wanted << "ID:" << process.pid;
    display_.ShowMessageBox(ui::MessageKind::productRunning, {});
    return false;
  }
  return true;
}

std::optional<std::string> HostChecks::prepareInstallFolder() {
  // A separator typed at the end would otherwise end up inside the numbered
  // folder's name ("Lumivo/ 1").
  std::string folder = withoutTrailingSlashes(display_.GetInstallDir());
  // The setup program has to write into the folder; a folder that exists
  // but cannot be written is as useless as one that cannot be made.
  if (!isUsableInstallFolder(folder) || !platform::createFolders(folder) ||
      ::access(folder.c_str(), W_OK | X_OK) != 0) {
    display_.ShowMessageBox(ui::MessageKind::installFolderInvalid, {});
    return std::nullopt;
  }
  if (!checkDiskSpace()) return std::nullopt;

  if (hasPendingFileRename(folder)) {
    report::eventSink().postEvent(report::events::kInfo00, report::events::kProcessNeedRestart, {});
    std::string numbered;
    for (int number = 1;; ++number) {
      numbered = folder + " " + std::to_string(number);
      if (!hasPendingFileRename(numbered)) break;
    }
    folder = numbered;
  }

  std::string temp, subfolder, downloadUrl;
  workFolder_.prepareTempFolder(temp, subfolder, downloadUrl);
  if (folder.find(subfolder) == std::string::npos) folder += "/" + subfolder;
  return folder;
}

bool HostChecks::hasPendingFileRename(const std::string& folder) {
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

bool HostChecks::checkDiskSpace() {
  const std::string folder = display_.GetInstallDir();
  const std::optional<uint64_t> available =
      freeSpaceSource_ ? freeSpaceSource_(folder) : platform::freeDiskBytes(folder);
  if (available && *available > kRequiredFreeBytes) return true;
  display_.ShowMessageBox(ui::MessageKind::diskSpaceLow, {});
  return false;
}

void HostChecks::stopMakerService() {
  const int softwareId = configuration_.softwareId();
  const MakerServiceStop result = stopMakerServiceOf(softwareId, platform::ServiceControl());
  if (result != MakerServiceStop::noService) {
    LOG(INFO) << " [Stop Service]: " << makerServiceName(softwareId) << " " << static_cast<int>(result);
  }
}

} // namespace zk::installer
