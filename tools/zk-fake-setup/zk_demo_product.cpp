// zk-demo-product: the small product that zk-fake-setup installs under the
// product's process name. Each start appends its working folder as one line
// to ran.txt beside its own file, so that a test or the demo can see that
// the installer started it, and where; then it ends (exit 0, or 1 when the
// line could not be written).
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/unique_fd.h"

int main() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  std::string folder(self, static_cast<size_t>(length));
  folder.erase(folder.find_last_of('/') + 1);

  char working[PATH_MAX];
  if (::getcwd(working, sizeof working) == nullptr) return 1;
  const std::string line = std::string(working) + "\n";

  zk::platform::UniqueFd fd(::open((folder + "ran.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!fd.valid()) return 1;
  // One write with O_APPEND keeps the lines of several starts whole.
  ssize_t written;
  do {
    written = ::write(fd.get(), line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  const bool closed = fd.close();
  return written == static_cast<ssize_t>(line.size()) && closed ? 0 : 1;
}
