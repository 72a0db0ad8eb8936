// Settings for a main window made in a test: its folders (work folder,
// registry store, program files) below one temporary folder, and every
// service address on a closed loopback port, so that the start-up finds no
// service, takes the package's configuration and sends nothing anywhere.
//
// The settings stay as they are set: the process's analytics sender reads
// them from its own thread at any time, and changing the environment under
// a reading thread is not safe. Each test sets them anew.
#pragma once

#include <string>

namespace zk::installertest {

// Sets TMPDIR (folder), ZK_REGISTRY_DIR, ZK_PROGRAM_FILES (folder/programs),
// the service addresses and LC_ALL (locale).
void useClosedServices(const std::string& folder, const std::string& locale = "C");

// Where the window with those settings installs the product and finds its
// program (the package's configuration: "Zendrik Lumivo",
// "Lumivo_NetFrameCheck.exe").
std::string productFolder(const std::string& folder);
std::string productProgram(const std::string& folder);

} // namespace zk::installertest
