// The TCP sockets that libcurl opened for the attempts of one download, so
// that an attempt can find the socket of the connection it was given.
// libcurl 7.88 names a transfer's socket only once the transfer is over; the
// addresses of the connection, which it does tell before the request is sent,
// single the socket out among those it opened.
//
// Threads: any worker may add and look up at any time.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class SocketRegistry {
public:
  // A socket libcurl has just made (before it connects).
  void add(int fd);
  // The registered socket connected from localIp:localPort to
  // remoteIp:remotePort (the whole four-tuple, as libcurl writes addresses),
  // or -1. Numbers that are no longer sockets are forgotten on the way.
  int find(const std::string& localIp, long localPort, const std::string& remoteIp, long remotePort);

private:
  std::mutex lock_;
  std::vector<int> fds_;
};
