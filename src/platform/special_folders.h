// Folders the system names: where programs are installed by default.
#pragma once

#include <string>

namespace zk::platform {

// The program-files folder: the setting ZK_PROGRAM_FILES (by default /opt
// for root and ~/.local/opt for everyone else). No trailing "/".
std::string programFilesFolder();

} // namespace zk::platform
