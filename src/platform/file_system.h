// Files and folders: folder creation, deletion, and the
// atomic replacement used for every record the installer must never lose.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/unique_fd.h"

namespace zk::platform {

// Creates the folder with all missing parents. True when it exists afterwards.
bool createFolders(const std::string& path);

// Deletes a file. True when it is gone afterwards (a missing file counts).
bool deleteFile(const std::string& path);

bool fileExists(const std::string& path);

// True when path names a regular file that holds a running program: the
// system refuses to open it for writing (ETXTBSY). False for a missing file
// and for anything but a regular file (nothing else is opened).
bool isRunningProgram(const std::string& path);

// A descriptor (close-on-exec) for the regular file at path, opened with
// flags (and mode when they create it); none (not valid) when it cannot be
// opened or path names a symbolic link or anything but a regular file, so
// that nothing is read from or written through what someone else placed
// there.
UniqueFd openRegularFile(const std::string& path, int flags, mode_t mode = 0);

// The file at path opened for appending (created 0644 when missing), for a
// log in a folder others may write into; null when it cannot be opened or
// path names a symbolic link or anything but a regular file. The caller
// closes it with fclose.
std::FILE* openForAppend(const std::string& path);

// What reading a file of the installer's own found.
enum class FileRead {
  ok,       // content holds the whole file
  missing,  // nothing is at path
  unusable, // path names a symbolic link, a folder, a pipe or another special
            // file, or a regular file larger than the limit: nothing was read
            // from it, and it is to be treated as damaged
  failed,   // a regular file that could not be opened or read (permissions,
            // an I/O error)
};

// The whole content of the regular file that path names without a symbolic
// link, when it holds at most maxBytes; content is empty unless ok. Never
// blocks on a pipe and never reads more than maxBytes + 1 bytes, whatever
// was placed at path.
FileRead readSmallFile(const std::string& path, std::size_t maxBytes, std::string& content);

// The whole content of a regular file that path names without a symbolic
// link, of any size; false (content empty) when there is none or it cannot
// be read. For files whose size the installer's own data sets (a download's
// task file); readSmallFile for everything else.
bool readRegularFile(const std::string& path, std::string& content);

// Replaces path with content so that a crash at any moment leaves either the
// old file or the new one whole: the content goes to a new temporary file
// beside it (path + ".tmp"; whatever is there, a link included, is removed
// first), is synced, and is renamed over path; then the folder is synced. A
// link at path is replaced, not followed.
bool writeFileAtomically(const std::string& path, std::string_view content);

// Writes all of content to fd, going on after a signal interrupted a
// write; false at the first error (errno tells it).
bool writeAll(int fd, std::string_view content);

} // namespace zk::platform
