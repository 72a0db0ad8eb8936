// A temporary folder for one test, removed with everything in it when the
// object goes.
//
// The folder is made under $TMPDIR (else /tmp) and opened to everyone
// (0755): nginx started as root serves files from its workers, which run as
// nobody, so every folder it serves from must be readable by others.
//
// Threads: construct and destroy on one thread; path() and file() are const
// and safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zk::test {

class TempDir {
public:
  // Throws std::runtime_error when the folder cannot be made (the test then
  // fails with that message).
  TempDir();
  ~TempDir();

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's absolute path, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + name; name may hold sub-folders, which are not created.
  std::string file(std::string_view name) const;

private:
  std::string path_;
};

} // namespace zk::test
