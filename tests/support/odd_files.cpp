/*
 * Offers a table of file system objects that are not regular files, each with a function that
 * creates it by a single system call, and a way to see which type a path holds. A failed creation
 * throws with the system's reason.
 */
#include "support/odd_files.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zk::test {

namespace {

void check(bool done, const char* what, const std::string& path) {
  if (!done) throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

} // namespace

const std::vector<OddFile>& oddFiles() {
  // Built once, on the first call, so the returned reference stays valid. The lambdas capture
  // nothing, which lets them convert to the plain function pointer in OddFile.
  static const std::vector<OddFile> files = {
      {"a pipe", S_IFIFO,
       [](const std::string& path, const std::string&) { check(::mkfifo(path.c_str(), 0600) == 0, "mkfifo", path); }},
      {"a link to /dev/zero", S_IFLNK,
       [](const std::string& path, const std::string&) {
         check(::symlink("/dev/zero", path.c_str()) == 0, "symlink", path);
       }},
      {"a link to a file elsewhere", S_IFLNK,
       [](const std::string& path, const std::string& target) {
         check(::symlink(target.c_str(), path.c_str()) == 0, "symlink", path);
       }},
      {"a folder", S_IFDIR,
       [](const std::string& path, const std::string&) { check(::mkdir(path.c_str(), 0700) == 0, "mkdir", path); }},
  };
  return files;
}

mode_t fileTypeAt(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a link reports S_IFLNK whatever it points to. Any failure of
  // lstat gives 0.
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

} // namespace zk::test
