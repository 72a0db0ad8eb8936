#include "platform/single_instance.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/special_folders.h"

namespace zk::platform {

namespace {

constexpr std::string_view kPresentRequest = "present\n";
constexpr std::string_view kDoneReply = "done\n";

// A client that connects and then says nothing must not hold up the serving
// thread (or the destructor) for long.
constexpr auto kLineTimeout = std::chrono::seconds(2);
// The second start may come while the first is between taking the lock and
// listening: it retries for a moment, then gives up and ends anyway.
constexpr int kConnectAttempts = 20;
constexpr uint32_t kConnectRetryMs = 100;

bool socketAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool sendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads one line, line end included, of at most 64 bytes. Gives up at the
// time limit, at the peer's end, or when wakeFd (if any) becomes readable.
std::string readLine(int fd, int wakeFd) {
  const auto deadline = std::chrono::steady_clock::now() + kLineTimeout;
  std::string line;
  while (line.size() < 64 && (line.empty() || line.back() != '\n')) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[1].revents != 0) break;
    char c = 0;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line += c;
  }
  return line;
}

bool isFolder(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string SingleInstance::defaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0' || !isFolder(runtime)) return tempFolder();
  std::string folder = runtime;
  if (folder.back() != '/') folder += '/';
  return folder;
}

SingleInstance::SingleInstance(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

SingleInstance::~SingleInstance() {
  if (server_.joinable()) {
    const char stop = 1;
    while (::write(stopPipe_[1].get(), &stop, 1) < 0 && errno == EINTR) {
    }
    server_.join();
  }
  for (UniqueFd& end : stopPipe_) end.reset();
  if (listenFd_.valid()) {
    listenFd_.reset();
    // Removed while the lock is still held, so it cannot be the socket of a
    // first instance that started after this one.
    ::unlink(socketPath().c_str());
  }
  // lockFd_ goes last: closing it releases the lock. The lock file stays:
  // removing it would let two starts lock two different files of the same
  // name.
}

bool SingleInstance::acquire() {
  // The folder may be the shared temporary folder: never through a link.
  lockFd_.reset(::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lockFd_.valid()) lockFd_.reset(::open(lockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!lockFd_.valid()) return true;
  // Only a lock file of this user tells of an instance of this user. In the
  // shared temporary folder anybody can make a file of that name and hold a
  // lock on it, which must not keep this user's installer from starting.
  struct stat info {};
  if (::fstat(lockFd_.get(), &info) != 0 || info.st_uid != ::geteuid()) {
    lockFd_.reset();
    return true;
  }
  while (::flock(lockFd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const bool heldByAnother = errno == EWOULDBLOCK;
    lockFd_.reset();
    return !heldByAnother;
  }
  listen();
  return true;
}

void SingleInstance::listen() {
  sockaddr_un address{};
  if (!socketAddress(socketPath(), address)) return;
  // Whatever socket file is there belongs to a run that has ended: the lock
  // is ours.
  ::unlink(address.sun_path);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return;
  int pipeEnds[2] = {-1, -1};
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), 8) != 0 || ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    fd.reset();
    ::unlink(address.sun_path);
    return;
  }
  stopPipe_[0].reset(pipeEnds[0]);
  stopPipe_[1].reset(pipeEnds[1]);
  listenFd_ = std::move(fd);
  server_ = std::thread(&SingleInstance::serve, this);
}

void SingleInstance::serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_.get(), POLLIN, 0}, {stopPipe_[0].get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const UniqueFd connection(::accept4(listenFd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) continue;
    answer(connection.get());
  }
}

void SingleInstance::answer(int connection) {
  if (readLine(connection, stopPipe_[0].get()) != kPresentRequest) return;
  callOnPresent();
  sendAll(connection, kDoneReply);
}

void SingleInstance::setOnPresent(std::function<void()> onPresent) {
  const MutexLock lock(handlerMutex_);
  onPresent_ = std::move(onPresent);
}

void SingleInstance::callOnPresent() {
  std::function<void()> handler;
  {
    const MutexLock lock(handlerMutex_);
    handler = onPresent_;
  }
  if (!handler) return;
  try {
    handler();
  } catch (...) {
    // A failing handler costs this one request, not the serving thread.
  }
}

bool SingleInstance::requestPresent() {
  sockaddr_un address{};
  if (!socketAddress(socketPath(), address)) return false;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (attempt > 0) clock().sleep(kConnectRetryMs);
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return false;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (errno == ENOENT || errno == ECONNREFUSED) continue; // not listening yet
      return false;
    }
    return sendAll(fd.get(), kPresentRequest) && readLine(fd.get(), -1) == kDoneReply;
  }
  return false;
}

} // namespace zk::platform
