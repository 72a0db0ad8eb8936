#include "support/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

#include "platform/file_system.h"

namespace zk::test {

TempDir::TempDir() {
  const std::string base = zk::platform::tempFolder();
  if (base.empty()) throw std::runtime_error("TempDir: no temporary folder ($TMPDIR or /tmp)");
  std::string pattern = base + "zk-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("TempDir: mkdtemp in " + base + " failed: " + std::strerror(errno));
  }
  path_ = buffer.data();
  if (::chmod(path_.c_str(), 0755) != 0) {
    const int error = errno;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    throw std::runtime_error("TempDir: chmod " + path_ + " failed: " + std::strerror(error));
  }
}

TempDir::~TempDir() {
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
