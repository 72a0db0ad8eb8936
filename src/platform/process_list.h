// The running processes of the machine, read from /proc, each with the file
// name of its executable: the last component of /proc/PID/exe, else (when
// that link cannot be read, as for another user's process) of argv[0] in
// /proc/PID/cmdline. The kernel's own name in /proc/PID/comm is never used:
// it is cut at 15 bytes, so a product named "Lumivo_NetFrameCheck.exe"
// would not be recognised.
//
// Threads: any; nothing is kept between calls.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zk::platform {

struct ProcessEntry {
  pid_t pid = 0;
  std::string name;
};

// The executable file name of one process; empty when the process is gone
// or has none (kernel threads).
std::string processFileName(pid_t pid);

// Every process that has an executable file name, in /proc's order. Nothing
// when /proc cannot be read at all. Processes that end while the list is
// read are left out.
std::optional<std::vector<ProcessEntry>> runningProcesses();

// The processes whose executable is the file at path (an absolute, canonical
// path), in /proc's order; not those started from a file that has been
// replaced or deleted since. Only processes whose executable may be read
// (this user's, or every one for root) are seen.
std::vector<pid_t> processesRunning(const std::string& path);

} // namespace zk::platform
