/*
 * Builds a libcurl share handle whose lock callbacks get this object back through the user-data
 * pointer, so that one mutex for each kind of shared data guards the caches.
 */
#include "net/share.h"

#include <easylogging++.h>

#include "net/global_init.h"

namespace zk::net {

Share::Share() {
  globalInit();
  share_ = curl_share_init();
  if (share_ == nullptr) return;
  CURLSHcode code = curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Share::lock);
  if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Share::unlock);
  if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  // Once a call fails the rest are skipped, so code still holds the first error when it is logged.
  for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
    if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_SHARE, data);
  }
  if (code != CURLSHE_OK) {
    LOG(INFO) << " [libcurl]: shared caches unavailable (" << curl_share_strerror(code) << ")";
    curl_share_cleanup(share_);
    share_ = nullptr;
  }
}

Share::~Share() {
  if (share_ != nullptr) curl_share_cleanup(share_);
}

// Shared and exclusive requests alike take the plain mutex, so readers wait too.
void Share::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<Share*>(self)->locks_[data].lock();
}

void Share::unlock(CURL*, curl_lock_data data, void* self) { static_cast<Share*>(self)->locks_[data].unlock(); }

} // namespace zk::net
