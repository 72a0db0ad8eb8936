/*
 * Names the setup program and its log file, then directs INFO lines into that file. The name built
 * by setupFileNameFor fits logFilePath, whose result fits configureInstallerLog. Configurations
 * are layered: the library defaults come first and the INFO settings go on top. Both applying
 * functions reconfigure the same logger, so the later call wins.
 */
#include "report/log_setup.h"

#include "platform/file_system.h"

namespace zk::report {

namespace {

constexpr const char* kLoggerId = "default";

// "/tmp/a/b.log" gives "/tmp/a". A bare name, or a file directly under the root, gives an empty
// text, for which configureInstallerLog creates no folder.
std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

el::Configurations libraryDefaultLogConfiguration() {
  el::Configurations configuration;
  configuration.setToDefault();
  return configuration;
}

el::Configurations installerLogConfiguration(const std::string& logFile) {
  el::Configurations configuration = libraryDefaultLogConfiguration();
  // These settings must follow the defaults, since setToDefault would overwrite them.
  configuration.set(el::Level::Info, el::ConfigurationType::Format, "%datetime--[Thread](%thread) %msg");
  configuration.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
  configuration.set(el::Level::Info, el::ConfigurationType::ToStandardOutput, "true");
  configuration.set(el::Level::Info, el::ConfigurationType::ToFile, "true");
  configuration.set(el::Level::Info, el::ConfigurationType::Filename, logFile);
  return configuration;
}

void applyLibraryDefaultLog() { el::Loggers::reconfigureLogger(kLoggerId, libraryDefaultLogConfiguration()); }

bool configureInstallerLog(const std::string& logFile) {
  const std::string folder = folderOf(logFile);
  if (!folder.empty()) platform::createFolders(folder);
  // A file that cannot be opened leaves the library writing to standard
  // output only; it never stops the installer.
  el::Logger* logger = el::Loggers::reconfigureLogger(kLoggerId, installerLogConfiguration(logFile));
  // ToFile was requested as true, so reading back false means the library gave up the file.
  return logger != nullptr && logger->typedConfigurations()->toFile(el::Level::Info);
}

std::string logFilePath(const std::string& tempFolder, const std::string& productName,
                        const std::string& setupFileName) {
  std::string path = tempFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + productName + "/" + setupFileName + ".log";
}

std::string setupFileNameFor(const std::string& downloadUrl, const std::string& version) {
  const auto slash = downloadUrl.find_last_of('/');
  std::string name = slash == std::string::npos ? downloadUrl : downloadUrl.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  // With no dot the name stays whole; an address ending in "/" leaves just the version and ".exe".
  if (dot != std::string::npos) name.erase(dot);
  return name + version + ".exe";
}

} // namespace zk::report
