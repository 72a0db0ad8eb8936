// What may be found where the installer expects a small regular file of its
// own (a store, a lock, a record): a pipe (opening it for reading would wait
// for a writer), a link to /dev/zero (reading it never ends), a link to a
// file elsewhere (reading or creating it touches someone else's file) and a
// folder. Tests run their file through every entry of oddFiles().
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace zk::test {

struct OddFile {
  const char* name;
  mode_t type; // what lstat finds at the path afterwards: S_IFIFO, S_IFLNK or S_IFDIR
  // Places it at path (which must not exist). target is the file elsewhere
  // that the link to a file elsewhere names; it is neither made nor changed.
  void (*place)(const std::string& path, const std::string& target);
};

const std::vector<OddFile>& oddFiles();

// The type lstat finds at path (S_IFREG, S_IFLNK, ...), 0 when nothing is there.
mode_t fileTypeAt(const std::string& path);

} // namespace zk::test
