// Wakes a worker for a useful amount of received data instead of for every
// packet.
//
// On an internet link the packets of ten connections arrive one by one, and
// a worker blocked in libcurl wakes for each of them: a thread switch and a
// few system calls per 1.4 KB. While a segment's body flows, its socket's
// receive low-water mark (SO_RCVLOWAT) is raised so that the kernel wakes the
// worker only when about kPlain.wakeMs worth of data at the attempt's rate
// is waiting, at most kPlain.cap. The mark never exceeds what the answer
// still has to send, less kTailMargin (room for a TLS record that OpenSSL may
// already hold in part), so the end of a body always wakes the worker; near
// the end, and for answers of unknown length or other than HTTP/1.x, it stays
// at the kernel's default of one byte, and it goes back to that default when
// the attempt ends, before the connection serves another attempt. The kernel
// also wakes the reader whenever its buffer or window runs short, so a raised
// mark cannot hold the sender back.
//
// The cap stays below what one large packet of a fast link brings (up to
// 64 KiB on loopback): a higher mark waits for a second one, which measured
// slower there. Over TLS (kTls) the cap is one whole record: libcurl takes
// one record per wake-up, so a higher mark only keeps more bytes waiting;
// and as a record cannot be read before its last byte is in, waiting for a
// whole one costs nothing while the server sends full records, so the time
// allowed is longer there.
//
// What it costs: data waits in the kernel for at most wakeMs while the rate
// holds; if the server slows down abruptly, bytes below the mark wait until
// more arrive or the attempt ends (then they are fetched again).
//
// Threads: one per worker, used by that worker's transfer only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <curl/curl.h>
#include <string>

class SocketRegistry;

class ReceiveBatching {
public:
  struct Limits {
    int64_t wakeMs; // how long data may wait for company, at the attempt's rate
    int cap;        // the highest mark
  };
  static constexpr Limits kPlain{10, 32 * 1024};
  static constexpr Limits kTls{40, 16 * 1024 + 64}; // a full record with its header and tag
  static constexpr int kMinLowWater = 4 * 1024;
  static constexpr int64_t kTailMargin = 32 * 1024;

  // A new attempt on handle; sockets is where its connection's socket is
  // looked up (null: no batching).
  void begin(CURL* handle, SocketRegistry* sockets);
  // libcurl chose the connection (new or reused): finds its socket.
  void onConnection(const std::string& localIp, long localPort, const std::string& remoteIp, long remotePort);
  // bytes of the body arrived: sets the mark for what comes next.
  void afterChunk(size_t bytes);
  // The attempt is over: the socket gets the default mark back.
  void end();

  // The mark for an answer that still has `remaining` body bytes to send
  // (-1: unknown), received at bytesPerSecond (0: not known yet).
  static int lowWaterFor(int64_t remaining, double bytesPerSecond, Limits limits = kPlain);

private:
  void setMark(int mark);

  CURL* handle_ = nullptr;
  SocketRegistry* sockets_ = nullptr;
  int fd_ = -1;
  int mark_ = 1;
  bool usable_ = false;       // an HTTP/1.x answer of known length
  bool checked_ = false;      // usable_ is decided
  int64_t bodyLength_ = -1;
  Limits limits_ = kPlain;
  int64_t received_ = 0;
  std::chrono::steady_clock::time_point firstChunk_;
};
