// Caches that the attempts of one download share: connections, DNS answers
// and TLS sessions. Each attempt still uses a fresh easy handle, but it can
// reuse a warm connection instead of paying a new TCP and TLS handshake for
// every segment.
//
// Threads: libcurl calls the lock functions from the transfer loop's and the
// workers' threads; the share must outlive every easy handle that uses it.
#pragma once

#include <curl/curl.h>
#include <mutex>

namespace zk::engine {

class CurlShare {
public:
  CurlShare();
  ~CurlShare();
  CurlShare(const CurlShare&) = delete;
  CurlShare& operator=(const CurlShare&) = delete;

  // Null when the share could not be made; attempts then work unshared.
  CURLSH* handle() const { return share_; }

private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);

  CURLSH* share_ = nullptr;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

}  // namespace zk::engine
