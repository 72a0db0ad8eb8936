// The diagnostic log's configuration and file name.
//
// Every line of the installer is an INFO line of the logger "default". Until
// the product configuration is known the library's defaults apply and no file
// is written; then the INFO level gets the installer's own format and a file
// beside the downloaded setup program, "%datetime--[Thread](%thread) %msg".
// The library's crash handler stays installed.
//
// Threads: configure once at start-up; lines may then come from any thread
// and never interleave within a line (the library is built thread-safe).
#pragma once

#include <easylogging++.h>
#include <string>

namespace zk::report {

// The library's default configuration for every level (no log file until one
// is named: the library is built without a default file).
el::Configurations libraryDefaultLogConfiguration();

// The library defaults, then the installer's INFO settings with logFile.
el::Configurations installerLogConfiguration(const std::string& logFile);

// Applies the library defaults to "default": for runs without a product
// configuration.
void applyLibraryDefaultLog();

// Creates the log file's folder and applies installerLogConfiguration to
// "default". True when lines reach the file; false when the file cannot be
// opened, which costs only the file output.
bool configureInstallerLog(const std::string& logFile);

// tempFolder (ending in "/") + productName + "/" + setupFileName + ".log".
std::string logFilePath(const std::string& tempFolder, const std::string& productName,
                        const std::string& setupFileName);

// The last "/" segment of downloadUrl, cut before its last ".", + version +
// ".exe": ".../setup.exe" with "2.4.0" gives "setup2.4.0.exe".
std::string setupFileNameFor(const std::string& downloadUrl, const std::string& version);

} // namespace zk::report
