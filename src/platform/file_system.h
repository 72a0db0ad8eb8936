// Files and folders: the temporary folder, folder creation, deletion, and the
// atomic replacement used for every record the installer must never lose.
#pragma once

#include <string>
#include <string_view>

namespace zk::platform {

// $TMPDIR (else /tmp), made absolute and canonical, ending in "/". Empty when
// the folder does not exist.
std::string tempFolder();

// Creates the folder with all missing parents. True when it exists afterwards.
bool createFolders(const std::string& path);

// Deletes a file. True when it is gone afterwards (a missing file counts).
bool deleteFile(const std::string& path);

bool fileExists(const std::string& path);

// Replaces path with content so that a crash at any moment leaves either the
// old file or the new one whole: the content goes to a temporary file beside
// it, is synced, and is renamed over path; then the folder is synced.
bool writeFileAtomically(const std::string& path, std::string_view content);

} // namespace zk::platform
