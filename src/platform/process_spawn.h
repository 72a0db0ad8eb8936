// Starting other programs: the setup program, the product, the web browser.
// Never through a shell, and the child keeps no descriptor of the installer
// but standard input, output and error (no sockets, no log file, no locks).
//
// Threads: any thread may call these; each call concerns one child.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zk::platform {

struct SpawnResult {
  pid_t pid = -1;
  int error = 0; // errno of the failed start; 0 when the child started
  bool started() const { return pid > 0; }
};

// Starts program (a path; with searchPath a name looked up in PATH) with
// argv (argv[0] included). An empty workingFolder keeps the installer's.
SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& argv,
                         const std::string& workingFolder = {}, bool searchPath = false);

// Waits up to ms clock milliseconds for the child pid to end and reaps it.
// Its waitpid status when it ended; nullopt while it runs (or when pid is not
// a child of ours).
std::optional<int> waitForExit(pid_t pid, unsigned ms);

} // namespace zk::platform
