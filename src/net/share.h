// Caches that the requests of one download share: connections, DNS answers
// and TLS sessions. Each request still uses an easy handle of its own, but it
// can reuse a warm connection instead of paying a new TCP and TLS handshake
// for every segment.
//
// Every option of the share is checked; a share libcurl does not take whole
// is dropped (logged), and the requests then work unshared.
//
// Threads: libcurl calls the lock functions from whichever threads run the
// requests; the share must outlive every easy handle that uses it.
#pragma once

#include <curl/curl.h>
#include <mutex>

namespace zk::net {

class Share {
public:
  Share();
  ~Share();
  Share(const Share&) = delete;
  Share& operator=(const Share&) = delete;

  // Null when the share could not be made; requests then work unshared.
  CURLSH* handle() const { return share_; }

private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);

  CURLSH* share_ = nullptr;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

} // namespace zk::net
