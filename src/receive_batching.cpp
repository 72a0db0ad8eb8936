#include "receive_batching.h"

#include <algorithm>
#include <strings.h>
#include <sys/socket.h>

#include "socket_registry.h"

void ReceiveBatching::begin(CURL* handle, SocketRegistry* sockets) {
  handle_ = handle;
  sockets_ = sockets;
  fd_ = -1;
  mark_ = 1;
  usable_ = false;
  checked_ = false;
  bodyLength_ = -1;
  limits_ = kPlain;
  received_ = 0;
}

void ReceiveBatching::onConnection(const std::string& localIp, long localPort, const std::string& remoteIp,
                                   long remotePort) {
  if (sockets_ != nullptr) fd_ = sockets_->find(localIp, localPort, remoteIp, remotePort);
}

int ReceiveBatching::lowWaterFor(int64_t remaining, double bytesPerSecond, Limits limits) {
  if (remaining < 0 || bytesPerSecond <= 0) return 1;
  const double forWake = bytesPerSecond * static_cast<double>(limits.wakeMs) / 1000.0;
  const int64_t mark =
      std::min<int64_t>({static_cast<int64_t>(forWake), int64_t{limits.cap}, remaining - kTailMargin});
  return mark < kMinLowWater ? 1 : static_cast<int>(mark);
}

void ReceiveBatching::afterChunk(size_t bytes) {
  if (fd_ < 0) return;
  // Real time, not the engine's clock: this paces the kernel's wake-ups.
  const auto now = std::chrono::steady_clock::now();
  if (received_ == 0) firstChunk_ = now;
  received_ += static_cast<int64_t>(bytes);
  if (!checked_) {
    checked_ = true;
    long version = 0;
    curl_off_t length = -1;
    const char* scheme = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_HTTP_VERSION, &version);
    curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_easy_getinfo(handle_, CURLINFO_SCHEME, &scheme);
    usable_ = (version == CURL_HTTP_VERSION_1_0 || version == CURL_HTTP_VERSION_1_1) && length >= 0;
    bodyLength_ = length;
    limits_ = scheme != nullptr && strcasecmp(scheme, "https") == 0 ? kTls : kPlain;
  }
  if (!usable_) return;
  const auto elapsed = std::chrono::duration<double>(now - firstChunk_).count();
  // The first chunk's bytes were on their way before the clock started.
  const double rate = elapsed > 0.001 ? static_cast<double>(received_) / elapsed : 0;
  const int wanted = lowWaterFor(bodyLength_ - received_, rate, limits_);
  // Small changes are not worth a system call; going back to 1 always is.
  if (wanted == 1 ? mark_ != 1 : (wanted > mark_ + mark_ / 4 || wanted < mark_ - mark_ / 4)) setMark(wanted);
}

void ReceiveBatching::end() {
  if (fd_ >= 0 && mark_ != 1) setMark(1);
  fd_ = -1;
}

void ReceiveBatching::setMark(int mark) {
  if (setsockopt(fd_, SOL_SOCKET, SO_RCVLOWAT, &mark, sizeof mark) == 0) {
    mark_ = mark;
  } else {
    // Not a socket we may tune after all: leave it alone from now on.
    fd_ = -1;
  }
}
