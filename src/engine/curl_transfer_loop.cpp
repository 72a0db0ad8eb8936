#include "engine/curl_transfer_loop.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <easylogging++.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "net/global_init.h"

namespace zk::engine {

namespace {

constexpr int kEventsPerWait = 32;

// While transfers run, passes over the ready sockets start at least this far
// apart. Over a paced link packets arrive one by one, and a thread woken for
// each of them spends more on waking than on reading. The kernel acknowledges
// data as it arrives, whenever it is read, so the senders do not slow down;
// what comes meanwhile waits in the sockets (at 200 Mbit/s some 100 KB across
// all connections) and is read in the next pass. The pause is made only when
// a pass finds nothing ready: when data comes faster than it is read
// (loopback), passes follow each other at once.
// Real time, not the engine's clock: this paces reading, it is no rule.
constexpr auto kPassInterval = std::chrono::milliseconds(4);

// Nor is it made while the loop's transfers receive kFastRate or more: at
// that rate each pass reads plenty, and a pause only leaves the sockets full
// and the senders waiting. A loop that keeps up with fast data (one of two
// loops on loopback) finds nothing ready now and then; with the pause, 1 GiB
// from a local server took 0.80 s, without it 0.61 s. The rate is measured
// over spans of at least kPassInterval.
constexpr int64_t kFastRate = 128 * 1024 * 1024; // bytes per second

// A non-null value that marks a socket as already in the epoll set.
char registeredMark;

// Milliseconds from now until when, for epoll_wait; 0 once it has passed.
// Rounded up, so that a time due within the next millisecond does not make
// the loop spin.
int msUntil(std::chrono::steady_clock::time_point when) {
  const auto remaining = when - std::chrono::steady_clock::now();
  if (remaining <= std::chrono::steady_clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(remaining).count());
}

} // namespace

CurlTransferLoop::CurlTransferLoop() {
  zk::net::globalInit();
  multi_ = curl_multi_init();
  epoll_.reset(epoll_create1(EPOLL_CLOEXEC));
  pause_.reset(epoll_create1(EPOLL_CLOEXEC));
  wake_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (multi_ == nullptr || !epoll_.valid() || !pause_.valid() || !wake_.valid()) {
    LOG(INFO) << " Transfer loop unavailable, errno " << errno;
    return;
  }
  epoll_event wakeEvent{};
  wakeEvent.events = EPOLLIN;
  wakeEvent.data.fd = wake_.get();
  bool ready = epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wake_.get(), &wakeEvent) == 0;
  ready = ready && epoll_ctl(pause_.get(), EPOLL_CTL_ADD, wake_.get(), &wakeEvent) == 0;
  ready = ready && curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlTransferLoop::socketCallback) == CURLM_OK;
  ready = ready && curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this) == CURLM_OK;
  ready = ready && curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlTransferLoop::timerCallback) == CURLM_OK;
  ready = ready && curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this) == CURLM_OK;
  // One request per connection, as separate transfers would have it, over
  // HTTP/2 as well (the header says why).
  ready = ready && curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_NOTHING) == CURLM_OK;
  if (!ready) {
    LOG(INFO) << " Transfer loop unavailable, errno " << errno;
    return;
  }
  thread_ = std::thread([this] { run(); });
}

CurlTransferLoop::~CurlTransferLoop() {
  if (thread_.joinable()) {
    {
      const zk::platform::MutexLock guard(lock_);
      ending_ = true;
    }
    wake();
    thread_.join();
  }
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

CURLcode CurlTransferLoop::perform(zk::net::Easy& easy) {
  Transfer transfer{&easy};
  return performTransfer(transfer);
}

CURLcode CurlTransferLoop::perform(zk::net::Easy& easy, Limit limit) {
  Transfer transfer{&easy};
  transfer.deadline = std::chrono::steady_clock::now() + limit.after;
  transfer.outlasts = std::move(limit.outlasts);
  transfer.needless = std::move(limit.needless);
  return performTransfer(transfer);
}

CURLcode CurlTransferLoop::performTransfer(Transfer& transfer) {
  zk::net::Easy& easy = *transfer.easy;
  if (!usable() || easy.failure() != CURLE_OK) return easy.perform();
  {
    const zk::platform::MutexLock guard(lock_);
    handedOver_.push_back(&transfer);
  }
  wake();
  const zk::platform::MutexLock guard(lock_);
  while (!transfer.ended) transfer.endedSignal.wait(lock_);
  return transfer.result;
}

void CurlTransferLoop::wake() {
  const uint64_t one = 1;
  // The counter of an eventfd cannot overflow here; a failed write would only
  // mean that a wake-up is already pending.
  [[maybe_unused]] const ssize_t written = write(wake_.get(), &one, sizeof one);
}

void CurlTransferLoop::run() {
  el::Helpers::setThreadName("transfers");
  epoll_event events[kEventsPerWait];
  auto passBegan = std::chrono::steady_clock::now() - kPassInterval;
  while (takeNewTransfers()) {
    // What is ready now is read at once: while data keeps coming faster than
    // it is read, no pause is made.
    int ready = epoll_wait(epoll_.get(), events, kEventsPerWait, 0);
    if (ready == 0) {
      if (!running_.empty() && !receivingFast_) pauseUntil(passBegan + kPassInterval);
      ready = epoll_wait(epoll_.get(), events, kEventsPerWait, waitMs());
    }
    passBegan = std::chrono::steady_clock::now();
    for (int i = 0; i < ready; ++i) {
      if (events[i].data.fd == wake_.get()) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(wake_.get(), &count, sizeof count);
      } else {
        onReadySocket(events[i].data.fd, events[i].events);
      }
    }
    if (timerDue_ && std::chrono::steady_clock::now() >= *timerDue_) onReadyTimer();
    measureRate();
    endFinishedTransfers();
    endOverdueTransfers();
  }
}

void CurlTransferLoop::pauseUntil(std::chrono::steady_clock::time_point end) {
  // Nothing waits yet: let more arrive before the next pass. libcurl's timer
  // (a request to send, a time-out) and a newly handed-over transfer end the
  // pause early, so that a request never waits for the reading to resume.
  if (timerDue_ && *timerDue_ < end) end = *timerDue_;
  const int ms = msUntil(end);
  if (ms == 0) return;
  epoll_event event;
  epoll_wait(pause_.get(), &event, 1, ms);
}

bool CurlTransferLoop::takeNewTransfers() {
  std::vector<Transfer*> incoming;
  bool ending = false;
  {
    const zk::platform::MutexLock guard(lock_);
    incoming.swap(handedOver_);
    ending = ending_;
  }
  for (Transfer* transfer : incoming) {
    CURLMcode added = CURLM_OK;
    if (transfer->easy->set(CURLOPT_PRIVATE, transfer) != CURLE_OK) added = CURLM_BAD_EASY_HANDLE;
    if (added == CURLM_OK) added = curl_multi_add_handle(multi_, transfer->easy->get());
    if (added == CURLM_OK) {
      running_.push_back(transfer);
      if (transfer->deadline) limited_.push_back(transfer);
      continue;
    }
    LOG(INFO) << " Transfer not started: " << curl_multi_strerror(added);
    handBack(*transfer, CURLE_FAILED_INIT);
  }
  return !(ending && running_.empty());
}

void CurlTransferLoop::onReadyTimer() {
  timerDue_.reset();
  int running = 0;
  curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
}

void CurlTransferLoop::onReadySocket(int fd, uint32_t events) {
  int flags = 0;
  if ((events & EPOLLIN) != 0) flags |= CURL_CSELECT_IN;
  if ((events & EPOLLOUT) != 0) flags |= CURL_CSELECT_OUT;
  if ((events & (EPOLLERR | EPOLLHUP)) != 0) flags |= CURL_CSELECT_ERR;
  int running = 0;
  curl_multi_socket_action(multi_, fd, flags, &running);
}

void CurlTransferLoop::endFinishedTransfers() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result; // the message goes with the handle
    Transfer* transfer = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
    curl_multi_remove_handle(multi_, easy);
    if (transfer == nullptr) continue;
    forget(transfer);
    limited_.erase(std::remove(limited_.begin(), limited_.end(), transfer), limited_.end());
    handBack(*transfer, result);
  }
}

void CurlTransferLoop::endOverdueTransfers() {
  if (limited_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  for (auto it = limited_.begin(); it != limited_.end();) {
    Transfer* transfer = *it;
    bool needless = false;
    if (transfer->needless && now - transfer->needlessAsked >= kLimitRecheck) {
      transfer->needlessAsked = now;
      needless = transfer->needless();
    }
    if (!needless && now < *transfer->deadline) {
      ++it;
      continue;
    }
    if (!needless && transfer->outlasts && transfer->outlasts()) {
      transfer->deadline = now + kLimitRecheck;
      ++it;
      continue;
    }
    // Removing a handle in the middle of its transfer ends it; its
    // connection is closed.
    curl_multi_remove_handle(multi_, transfer->easy->get());
    forget(transfer);
    it = limited_.erase(it);
    handBack(*transfer, needless ? CURLE_WRITE_ERROR : CURLE_OPERATION_TIMEDOUT);
  }
}

void CurlTransferLoop::measureRate() {
  int64_t received = 0;
  for (Transfer* transfer : running_) {
    curl_off_t bytes = 0;
    if (curl_easy_getinfo(transfer->easy->get(), CURLINFO_SIZE_DOWNLOAD_T, &bytes) != CURLE_OK) continue;
    received += static_cast<int64_t>(bytes) - transfer->counted;
    transfer->counted = static_cast<int64_t>(bytes);
  }
  spanBytes_ += received;
  const auto now = std::chrono::steady_clock::now();
  const auto span = now - spanBegan_;
  if (span < kPassInterval) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(span).count();
  receivingFast_ = spanBytes_ * 1000000 >= kFastRate * us;
  spanBegan_ = now;
  spanBytes_ = 0;
}

void CurlTransferLoop::forget(Transfer* transfer) {
  running_.erase(std::remove(running_.begin(), running_.end(), transfer), running_.end());
}

void CurlTransferLoop::handBack(Transfer& transfer, CURLcode result) {
  const zk::platform::MutexLock guard(lock_);
  transfer.result = result;
  transfer.ended = true;
  // Under the lock: the caller cannot see the end, return and take the
  // transfer (and its signal) away before the notify is done.
  transfer.endedSignal.notifyOne();
}

int CurlTransferLoop::waitMs() const {
  std::optional<std::chrono::steady_clock::time_point> due = timerDue_;
  for (const Transfer* transfer : limited_) {
    auto until = *transfer->deadline;
    // A transfer that may become needless is looked at again meanwhile.
    if (transfer->needless) until = std::min(until, transfer->needlessAsked + kLimitRecheck);
    if (!due || until < *due) due = until;
  }
  return due ? msUntil(*due) : -1;
}

int CurlTransferLoop::socketCallback(CURL*, curl_socket_t socket, int what, void* self, void* known) {
  auto* loop = static_cast<CurlTransferLoop*>(self);
  if (what == CURL_POLL_REMOVE) {
    epoll_ctl(loop->epoll_.get(), EPOLL_CTL_DEL, socket, nullptr);
    return 0;
  }
  epoll_event event{};
  event.events = ((what & CURL_POLL_IN) != 0 ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) != 0 ? EPOLLOUT : 0u);
  event.data.fd = socket;
  int done = epoll_ctl(loop->epoll_.get(), known != nullptr ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event);
  // A descriptor that was closed and opened again behind libcurl's back, or
  // one the set dropped: whichever way round, make it current.
  if (done != 0 && errno == EEXIST) done = epoll_ctl(loop->epoll_.get(), EPOLL_CTL_MOD, socket, &event);
  if (done != 0 && errno == ENOENT) done = epoll_ctl(loop->epoll_.get(), EPOLL_CTL_ADD, socket, &event);
  if (done != 0) {
    LOG(INFO) << " Transfer loop cannot watch socket " << socket << ", errno " << errno;
    return -1;
  }
  if (known == nullptr) curl_multi_assign(loop->multi_, socket, &registeredMark);
  return 0;
}

int CurlTransferLoop::timerCallback(CURLM*, long timeoutMs, void* self) {
  auto* loop = static_cast<CurlTransferLoop*>(self);
  if (timeoutMs < 0) {
    loop->timerDue_.reset();
  } else {
    loop->timerDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  }
  return 0;
}

} // namespace zk::engine
