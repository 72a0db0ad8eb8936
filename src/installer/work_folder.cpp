#include "installer/work_folder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/configure.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "report/log_setup.h"

namespace zk::installer {

namespace {

// The setup program lies in the work folder between its MD5 check and its
// start, so nobody but this user may write into the folder: one made here is
// 0700; one found there must be a folder of this user (not a link) that
// others cannot write into, in a temporary folder where others cannot put
// another in its place (not writable by them, or sticky like /tmp).
bool usePrivateFolder(const std::string& temp, const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat parent {};
  struct stat own {};
  if (::stat(temp.c_str(), &parent) != 0 || ::lstat(folder.c_str(), &own) != 0) return false;
  constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
  const bool parentHoldsIt = (parent.st_mode & kOthersWrite) == 0 || (parent.st_mode & S_ISVTX) != 0;
  return parentHoldsIt && S_ISDIR(own.st_mode) && own.st_uid == ::geteuid() && (own.st_mode & kOthersWrite) == 0;
}

} // namespace

CWorkFolder::CWorkFolder(const CConfigure& configuration) : configuration_(configuration) {}

bool CWorkFolder::makeFolder(const std::string& temp, const std::string& name) {
  // Without a name the folder is the temporary folder itself, which is not ours.
  return name.empty() ? zk::platform::createFolders(temp) : usePrivateFolder(temp, temp + name);
}

std::string CWorkFolder::softwareName() const {
  return configuration_.isLoaded() ? configuration_.softwareName() : std::string();
}

std::string CWorkFolder::workFolderPath() const {
  const std::string temp = zk::platform::tempFolder();
  if (temp.empty()) return {};
  const std::string name = softwareName();
  // Without a name the work folder is the temporary folder itself.
  return name.empty() ? temp : temp + name + "/";
}

std::string CWorkFolder::workFolderPathAsSet() const {
  const std::string resolved = workFolderPath();
  if (!resolved.empty()) return resolved;
  std::string temp = zk::platform::tempFolderAsSet();
  if (!temp.empty() && temp.back() != '/') temp += '/';
  const std::string name = softwareName();
  return name.empty() ? temp : temp + name + "/";
}

bool CWorkFolder::createWorkFolder(std::string& folder) const {
  folder = workFolderPath();
  return !folder.empty() && makeFolder(zk::platform::tempFolder(), softwareName());
}

bool CWorkFolder::prepareTempFolder(std::string& folder, std::string& softwareName, std::string& downloadUrl) const {
  if (!configuration_.isLoaded()) return false;
  const std::string temp = zk::platform::tempFolder();
  if (temp.empty()) return false;
  softwareName = configuration_.softwareName();
  folder = temp + softwareName;
  downloadUrl = configuration_.downloadUrl();
  return makeFolder(temp, softwareName);
}

std::string CWorkFolder::getSetupFileName() const {
  if (!configuration_.isLoaded()) return {};
  return zk::report::setupFileNameFor(configuration_.downloadUrl(), configuration_.softwareVersion());
}

bool CWorkFolder::isInnoSetupId(int softwareId) { return softwareId == 105 || softwareId == 301 || softwareId == 6; }

bool CWorkFolder::isInnoSetup() const { return isInnoSetupId(configuration_.softwareId()); }

std::string CWorkFolder::setupFilePath() const {
  const std::string folder = workFolderPath();
  const std::string name = getSetupFileName();
  return folder.empty() || name.empty() ? std::string() : folder + name;
}

std::string CWorkFolder::taskFilePath() const {
  const std::string setup = setupFilePath();
  return setup.empty() ? setup : setup + ".xml";
}

std::string CWorkFolder::purposeRecordPath() const {
  const std::string setup = setupFilePath();
  return setup.empty() ? setup : setup + kPurposeRecordSuffix;
}

std::string CWorkFolder::digestRecordPath() const {
  const std::string setup = setupFilePath();
  return setup.empty() ? setup : setup + ".db";
}

std::string CWorkFolder::addressTestFilePath(size_t position) const {
  const std::string folder = workFolderPath();
  return folder.empty() ? folder : folder + "temp" + std::to_string(position);
}

std::string CWorkFolder::addressTestTaskFilePath(size_t position) const {
  const std::string file = addressTestFilePath(position);
  return file.empty() ? file : file + ".xml";
}

std::string CWorkFolder::diagnosticLogPath() const {
  const std::string folder = workFolderPath();
  if (folder.empty() || !configuration_.isLoaded()) return {};
  return folder + getSetupFileName() + ".log";
}

void CWorkFolder::clearAppData() const {
  std::string folder;
  // Nothing is deleted in a folder that is not ours (through a link, say).
  if (!createWorkFolder(folder)) return;
  const std::string setup = setupFilePath();
  if (setup.empty()) return;
  zk::platform::deleteFile(setup);
  zk::platform::deleteFile(setup + ".xml");
}

} // namespace zk::installer
