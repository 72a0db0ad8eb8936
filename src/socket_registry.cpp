/*
 * Finds which of the sockets registered for a download carries a given connection. add stores bare
 * descriptors; find asks the kernel for each one's current addresses, so no stored address can go
 * stale. Both hold the same lock, because workers may call them at the same time.
 */
#include "socket_registry.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

struct Endpoint {
  std::string ip;
  // Stays -1 for a socket without a peer, a value no real port has.
  long port = -1;
};

bool toEndpoint(const sockaddr_storage& address, Endpoint& out) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    if (inet_ntop(AF_INET, &in.sin_addr, text, sizeof text) == nullptr) return false;
    out.port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    if (inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text) == nullptr) return false;
    out.port = ntohs(in6.sin6_port);
  } else {
    return false;
  }
  out.ip = text;
  return true;
}

// False when fd is not (or no longer) an internet socket.
bool endpoints(int fd, Endpoint& local, Endpoint& remote) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  if (!toEndpoint(address, local)) return false;
  address = {};
  // getsockname overwrote length with the size of the address it returned, so the full buffer size
  // is restored for getpeername.
  length = sizeof address;
  // A socket not connected (yet) has no peer; it stays registered.
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) remote = {};
  else if (!toEndpoint(address, remote)) remote = {};
  return true;
}

} // namespace

void SocketRegistry::add(int fd) {
  std::lock_guard guard(lock_);
  if (std::find(fds_.begin(), fds_.end(), fd) == fds_.end()) fds_.push_back(fd);
}

int SocketRegistry::find(const std::string& localIp, long localPort, const std::string& remoteIp, long remotePort) {
  std::lock_guard guard(lock_);
  int found = -1;
  // The predicate does two jobs: true drops a number that is no longer an internet socket, and a
  // match is noted in found while the entry stays.
  std::erase_if(fds_, [&](int fd) {
    Endpoint local;
    Endpoint remote;
    if (!endpoints(fd, local, remote)) return true;
    if (local.port == localPort && remote.port == remotePort && local.ip == localIp && remote.ip == remoteIp)
      found = fd;
    return false;
  });
  return found;
}
