// Finding a reused connection's socket, and the low-water rule that must let
// the end of every answer through.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "receive_batching.h"
#include "socket_registry.h"
#include "support/unique_fd.h"

namespace {

using zk::test::UniqueFd;

long portOf(const sockaddr_in& address) { return ntohs(address.sin_port); }

sockaddr_in localAddress(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return address;
}

UniqueFd connectTo(const sockaddr_in& server) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
  return fd;
}

TEST(SocketRegistry, FindsTheSocketOfAConnectionByItsFourTuple) {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
  ASSERT_EQ(::listen(listener.get(), 4), 0);
  server = localAddress(listener.get());

  UniqueFd first = connectTo(server);
  UniqueFd second = connectTo(server);
  UniqueFd unconnected(::socket(AF_INET, SOCK_STREAM, 0));
  UniqueFd notASocket(::open("/dev/null", O_RDONLY));
  SocketRegistry registry;
  for (int fd : {first.get(), second.get(), unconnected.get(), notASocket.get()}) registry.add(fd);

  const long serverPort = portOf(server);
  const long secondPort = portOf(localAddress(second.get()));
  EXPECT_EQ(registry.find("127.0.0.1", secondPort, "127.0.0.1", serverPort), second.get());
  EXPECT_EQ(registry.find("127.0.0.1", portOf(localAddress(first.get())), "127.0.0.1", serverPort), first.get());
  // Any part of the tuple off: not this connection.
  EXPECT_EQ(registry.find("127.0.0.1", secondPort, "127.0.0.1", serverPort + 1), -1);
  EXPECT_EQ(registry.find("127.0.0.2", secondPort, "127.0.0.1", serverPort), -1);

  // A closed socket is not found any more, even if its number comes back
  // as something else.
  const int number = second.get();
  second.reset();
  UniqueFd reused(::open("/dev/null", O_RDONLY));
  ASSERT_EQ(reused.get(), number);
  EXPECT_EQ(registry.find("127.0.0.1", secondPort, "127.0.0.1", serverPort), -1);
}

TEST(ReceiveBatching, TheMarkNeverHoldsBackTheEndOfAnAnswer) {
  struct Case {
    int64_t remaining;
    double rate;
    int mark;
    ReceiveBatching::Limits limits = ReceiveBatching::kPlain;
  };
  const Case cases[] = {
      {-1, 50e6, 1},            // length unknown
      {1 << 20, 0, 1},          // rate not known yet
      {1 << 20, 2.5e6, 25000},  // 10 ms worth at 2.5 MB/s
      {1 << 20, 1e9, 32768},    // a fast link: the cap
      {1 << 20, 1e9, 16448, ReceiveBatching::kTls},   // over TLS: one whole record
      {1 << 20, 512e3, 16448, ReceiveBatching::kTls}, // 40 ms at 512 KB/s: a whole record too
      {40 * 1024, 1e9, 8192},   // near the end: what remains, less the margin
      {35 * 1024, 1e9, 1},      // too little left to be worth a mark
      {100, 1e9, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReceiveBatching::lowWaterFor(c.remaining, c.rate, c.limits), c.mark) << c.remaining << " at " << c.rate;
  }
  // Whatever the numbers, a raised mark leaves a TLS record's worth of room
  // below what the answer still sends.
  for (int64_t remaining = 0; remaining < 300000; remaining += 997) {
    for (double rate : {1e3, 4e5, 3e6, 2e7, 5e9}) {
      for (const auto limits : {ReceiveBatching::kPlain, ReceiveBatching::kTls}) {
        const int mark = ReceiveBatching::lowWaterFor(remaining, rate, limits);
        if (mark != 1) {
          EXPECT_LE(mark + ReceiveBatching::kTailMargin, remaining) << remaining << " at " << rate;
        }
      }
    }
  }
}

} // namespace
