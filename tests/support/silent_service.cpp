/*
 * Binds a loopback listener, then lets one thread accept connections into a list whose sockets
 * nothing reads or writes, so clients connect and wait in vain. The port is already listening when
 * the constructor returns. The destructor ends the thread before the descriptors close.
 */
#include "support/silent_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>

namespace zk::test {

SilentService::SilentService() {
  listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (!listener_.valid() || ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_.get(), 16) != 0 ||
      ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the silent service cannot listen");
  }
  // The bind asked for port 0; getsockname filled in the port the kernel chose.
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] {
    while (!stopping_) {
      pollfd ready{listener_.get(), POLLIN, 0};
      // The 50 ms limit lets the loop look at stopping_ again, so the destructor's join() ends
      // without a last connection.
      if (::poll(&ready, 1, 50) <= 0) continue;
      platform::UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection.valid()) continue;
      std::lock_guard lock(mutex_);
      connections_.push_back(std::move(connection));
    }
  });
}

SilentService::~SilentService() {
  stopping_ = true;
  acceptor_.join();
  // The members close the connections, then the listener.
}

std::string SilentService::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

size_t SilentService::accepted() {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

} // namespace zk::test
