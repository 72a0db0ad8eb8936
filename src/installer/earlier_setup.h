// A setup program that an earlier run started and that still runs: that
// installer was ended (killed, logged out, the machine's session closed)
// while it waited for it. It runs from the setup file, which the system
// lets nobody write while it runs (ETXTBSY), so this run's download could
// neither resume into it nor start afresh; and a second setup program into
// the same folder would work against the first. The installation waits
// for it or tells the user, before it asks any server for anything.
//
// Threads: plain functions; the install flow's thread calls them.
#pragma once

#include <cstdint>
#include <string>

namespace zk::installer {

// True when the installation may go on: no program runs from setupFile, or
// the one that runs has ended within waitMs (0: not waited for), looked at
// every pollMs of the clock. Each finding is a log line that names the
// file and the processes running it.
bool earlierSetupHasEnded(const std::string& setupFile, uint32_t waitMs, uint32_t pollMs);

} // namespace zk::installer
