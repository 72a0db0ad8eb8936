/*
 * Makes a uniquely named folder in the constructor and deletes the whole tree in the destructor.
 * file() only joins strings and touches no disk.
 */
#include "support/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace zk::test {

TempDir::TempDir() {
  // The system's temporary folder, not the installer's (that is the user's
  // cache folder when TMPDIR is not set).
  const char* configured = std::getenv("TMPDIR");
  std::error_code unresolved;
  // canonical() resolves links and makes the path absolute; it fails when the folder does not
  // exist.
  std::string base =
      std::filesystem::canonical(configured != nullptr && *configured != '\0' ? configured : "/tmp", unresolved)
          .string();
  if (unresolved || base.empty()) throw std::runtime_error("TempDir: no temporary folder ($TMPDIR or /tmp)");
  if (base.back() != '/') base += '/';
  std::string pattern = base + "zk-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X characters, so it needs a writable,
  // zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("TempDir: mkdtemp in " + base + " failed: " + std::strerror(errno));
  }
  path_ = buffer.data();
  // mkdtemp creates the folder as 0700.
  if (::chmod(path_.c_str(), 0755) != 0) {
    // Saved because remove_all may change errno. The removal happens here since no destructor runs
    // for an object whose constructor throws.
    const int error = errno;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    throw std::runtime_error("TempDir: chmod " + path_ + " failed: " + std::strerror(error));
  }
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is dropped instead of thrown from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  std::string result = path_;
  result += '/';
  result += name;
  return result;
}

} // namespace zk::test
