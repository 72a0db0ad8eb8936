/*
 * Derives the paths of a download's files from the loaded configuration and the system's temporary
 * folder. The setup file's path joins work folder and file name, and the task file and digest
 * record add a suffix to it. Paths are worked out anew on each call, and an empty string means
 * that a part was not available.
 */
#include "Common/work_folder.h"

#include "configure.h"
#include "platform/file_system.h"
#include "report/log_setup.h"

CWorkFolder::CWorkFolder(const CConfigure& configuration) : configuration_(configuration) {}

std::string CWorkFolder::softwareName() const {
  return configuration_.isLoaded() ? configuration_.softwareName() : std::string();
}

std::string CWorkFolder::workFolderPath() const {
  const std::string temp = zk::platform::tempFolder();
  if (temp.empty()) return {};
  // The join relies on temp ending in a slash: "/tmp/" and "Demo" give "/tmp/Demo/".
  const std::string name = softwareName();
  // Without a name the work folder is the temporary folder itself.
  return name.empty() ? temp : temp + name + "/";
}

bool CWorkFolder::createWorkFolder(std::string& folder) const {
  folder = workFolderPath();
  return !folder.empty() && zk::platform::createFolders(folder);
}

// Fails before touching the outputs when the configuration is not loaded or there is no temporary
// folder. Unlike workFolderPath, the folder given back has no slash at its end.
bool CWorkFolder::prepareTempFolder(std::string& folder, std::string& softwareName, std::string& downloadUrl) const {
  if (!configuration_.isLoaded()) return false;
  const std::string temp = zk::platform::tempFolder();
  if (temp.empty()) return false;
  softwareName = configuration_.softwareName();
  folder = temp + softwareName;
  zk::platform::createFolders(folder);
  downloadUrl = configuration_.downloadUrl();
  return true;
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
  // With either part missing the result is empty, so callers do not get the bare folder as a file
  // path.
  return folder.empty() || name.empty() ? std::string() : folder + name;
}

std::string CWorkFolder::taskFilePath() const {
  const std::string setup = setupFilePath();
  // An empty path stays empty instead of turning into a file called ".xml".
  return setup.empty() ? setup : setup + ".xml";
}

std::string CWorkFolder::digestRecordPath() const {
  const std::string setup = setupFilePath();
  return setup.empty() ? setup : setup + ".db";
}

std::string CWorkFolder::addressTestFilePath() const {
  const std::string folder = workFolderPath();
  // The name does not depend on the address, so successive address trials share this one file.
  return folder.empty() ? folder : folder + "temp";
}

std::string CWorkFolder::addressTestTaskFilePath() const {
  const std::string file = addressTestFilePath();
  return file.empty() ? file : file + ".xml";
}

std::string CWorkFolder::diagnosticLogPath() const {
  const std::string folder = workFolderPath();
  if (folder.empty() || !configuration_.isLoaded()) return {};
  return folder + getSetupFileName() + ".log";
}

// Removes the setup file and its task file; the digest record and the folder itself stay.
void CWorkFolder::clearAppData() const {
  std::string folder;
  createWorkFolder(folder);
  const std::string setup = setupFilePath();
  if (setup.empty()) return;
  zk::platform::deleteFile(setup);
  zk::platform::deleteFile(setup + ".xml");
}
