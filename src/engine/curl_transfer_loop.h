// Runs segment transfers of one download (of all its workers, or of a share
// of them) on a single thread, through libcurl's multi interface and an epoll set.
//
// Each worker still makes its own easy handle per attempt and waits for its
// attempt to end; only the socket work moves here. Ten workers blocked in
// their own transfers are each woken for every packet or two that reaches
// their connection, and each wake-up polls the socket twice before reading
// it. One thread that learns from epoll which connection is readable reads
// just that one, and while it is busy, packets for the other connections
// wait in their sockets and are read in the same pass.
//
// Transfers are never multiplexed over one connection, not even where the
// server speaks HTTP/2: every attempt has a connection of its own, as with
// separate easy transfers. Ten HTTP/2 streams over one or two connections
// were measured against ten connections of one stream each, and fewer
// connections never won by more than the runs' spread: on loopback one
// connection took 1.14 times as long, over an 80 ms round trip with BBR
// senders 1.24 times (curl's one connection is as slow there) and two 1.01
// times, over a 150 ms round trip all three came within the spread; over a
// link that loses 0.5 % of its packets (CUBIC) two connections took 7.6
// times as long, at 2 % loss two connections 5.6 times and one more than
// eight, since a lost packet shrinks the window of every stream on its
// connection.
//
// Threads: perform() may be called from any number of threads at once. The
// easy handle is used only by the loop's thread from the moment it is handed
// over until perform() returns, so libcurl's callbacks of that transfer run on
// the loop's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <curl/curl.h>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "net/easy.h"
#include "platform/mutex.h"
#include "platform/unique_fd.h"

namespace zk::engine {

class CurlTransferLoop {
public:
  CurlTransferLoop();
  ~CurlTransferLoop();
  CurlTransferLoop(const CurlTransferLoop&) = delete;
  CurlTransferLoop& operator=(const CurlTransferLoop&) = delete;

  // False when the loop could not be set up; perform() then runs the
  // transfer on the calling thread.
  bool usable() const { return thread_.joinable(); }

  // Runs the transfer of easy, whose options are set, to its end and returns
  // its result; the caller waits meanwhile. A handle that refused an option
  // is not run: its refusal is the result.
  CURLcode perform(zk::net::Easy& easy);

  // A time limit the loop keeps for a transfer instead of libcurl: once
  // `after` has passed since the hand-over, the transfer ends with
  // CURLE_OPERATION_TIMEDOUT, unless outlasts (asked on the loop's thread)
  // says it goes on; then it is asked again every kLimitRecheck. Before
  // that, once needless (asked on the loop's thread every kLimitRecheck)
  // says the transfer's bytes came another way, it ends with
  // CURLE_WRITE_ERROR, as a write callback that takes nothing would end it:
  // also a transfer that receives nothing any more.
  struct Limit {
    std::chrono::milliseconds after;
    std::function<bool()> outlasts;
    std::function<bool()> needless{};
  };
  CURLcode perform(zk::net::Easy& easy, Limit limit);

  static constexpr auto kLimitRecheck = std::chrono::milliseconds(250);

private:
  struct Transfer {
    zk::net::Easy* easy;
    CURLcode result = CURLE_OK;
    bool ended = false;
    // Wakes this transfer's caller alone, not every caller waiting on the
    // loop: a thousand transfers of 1 MiB would wake ten threads each.
    zk::platform::CondVar endedSignal{};
    std::optional<std::chrono::steady_clock::time_point> deadline{};
    std::function<bool()> outlasts{};
    int64_t counted = 0; // body bytes received as of the last measureRate
    std::function<bool()> needless{};
    std::chrono::steady_clock::time_point needlessAsked{};
  };

  CURLcode performTransfer(Transfer& transfer);

  // Signals the loop's thread through the eventfd.
  void wake();
  void run();
  // Adds the transfers handed over since the last pass; false once the loop
  // is asked to end and no transfer is left.
  bool takeNewTransfers();
  // Waits until end, or until libcurl's timer is due or a transfer is handed
  // over, whichever comes first.
  void pauseUntil(std::chrono::steady_clock::time_point end);
  void onReadyTimer();
  void onReadySocket(int fd, uint32_t events);
  // Hands the results of ended transfers back to their callers.
  void endFinishedTransfers();
  // Ends the transfers whose time limit has passed.
  void endOverdueTransfers();
  // Adds what the running transfers received since the last pass to the
  // current span, and rates the span once it is long enough.
  void measureRate();
  // Takes a transfer whose handle has left the multi handle off the list.
  void forget(Transfer* transfer);
  // Gives one transfer its result and wakes its caller.
  void handBack(Transfer& transfer, CURLcode result);
  int waitMs() const;

  static int socketCallback(CURL*, curl_socket_t socket, int what, void* self, void* known);
  static int timerCallback(CURLM*, long timeoutMs, void* self);

  CURLM* multi_ = nullptr;
  // Closed after the destructor has cleaned up multi_, wake_ first.
  zk::platform::UniqueFd pause_; // epoll set of wake_ alone, for the pause between passes
  zk::platform::UniqueFd epoll_;
  zk::platform::UniqueFd wake_; // eventfd that perform() and the destructor signal

  zk::platform::Mutex lock_;
  std::vector<Transfer*> handedOver_ ZK_GUARDED_BY(lock_);
  bool ending_ ZK_GUARDED_BY(lock_) = false;

  // Touched by the loop's thread only.
  std::vector<Transfer*> running_; // transfers in the multi handle
  std::vector<Transfer*> limited_; // running transfers with a deadline
  std::chrono::steady_clock::time_point spanBegan_{};
  int64_t spanBytes_ = 0;
  bool receivingFast_ = false; // the last span came at kFastRate or more
  std::optional<std::chrono::steady_clock::time_point> timerDue_;

  std::thread thread_;
};

} // namespace zk::engine
