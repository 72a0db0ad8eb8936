/*
 * Runs libcurl's global initialisation once per process, behind a once_flag; a failure is logged
 * and not tried again.
 */
#include "net/global_init.h"

#include <curl/curl.h>
#include <easylogging++.h>
#include <mutex>

namespace zk::net {

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) LOG(INFO) << " [libcurl]: global initialisation failed: " << curl_easy_strerror(code);
  });
}

} // namespace zk::net
