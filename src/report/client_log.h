// The web-log client's own log: "<folder of the executable>/Logs/.log".
//
// Each call opens the file for appending, writes "[Y/M/D-h:m:s] " in local
// time (no leading zeros) and the formatted message, and closes it. The
// folder "Logs" is never created: without it nothing is written.
//
// Threads: any thread; every write opens and closes the file on its own.
#pragma once

#include <string>

namespace zk::report {

// The file's path, worked out once per process.
const std::string& clientLogPath();

void writeClientLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, into a file of the caller's choice.
void writeClientLogTo(const std::string& path, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace zk::report
