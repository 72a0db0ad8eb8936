// Folders the system names: where programs are installed by default, and
// the temporary folder that holds the installer's work folder.
#pragma once

#include <string>

namespace zk::platform {

// The program-files folder: the setting ZK_PROGRAM_FILES (by default /opt
// for root and ~/.local/opt for everyone else). No trailing "/".
std::string programFilesFolder();

// The temporary folder as it is set, not yet resolved: $TMPDIR when set,
// else a folder that belongs to the user alone and survives a restart, so
// that an interrupted download resumes after a reboot and no other user can
// take its place: the XDG cache folder ($XDG_CACHE_HOME when absolute, else
// ~/.cache), /var/cache for root.
std::string tempFolderAsSet();

// tempFolderAsSet(), made absolute and canonical, ending in "/". The cache
// folder of a new account is made (0700) when it is missing; a $TMPDIR is
// used only as found. Empty when the folder does not exist.
std::string tempFolder();

} // namespace zk::platform
