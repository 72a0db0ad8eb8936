/*
 * Wraps the initialisation in call_once, so concurrent first callers wait until it has finished.
 */
#include "report/curl_global.h"

#include <curl/curl.h>
#include <mutex>

namespace zk::report {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace zk::report
