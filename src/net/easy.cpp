/*
 * Makes and frees the libcurl handle and keeps its first failure, which perform answers instead of
 * running the request. The global initialisation has to come before the handle is made.
 */
#include "net/easy.h"

#include <easylogging++.h>

#include "net/global_init.h"

namespace zk::net {

Easy::Easy() {
  globalInit();
  handle_ = curl_easy_init();
  if (handle_ == nullptr) failure_ = CURLE_FAILED_INIT;
}

Easy::~Easy() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

CURLcode Easy::perform() { return failure_ != CURLE_OK ? failure_ : curl_easy_perform(handle_); }

void Easy::refuse(CURLoption option, CURLcode code) {
  failure_ = code;
  failedOption_ = option;
  // Null for an option this libcurl does not know; the log then shows its number.
  const curl_easyoption* known = curl_easy_option_by_id(option);
  LOG(INFO) << " [libcurl]: option " << (known != nullptr ? known->name : std::to_string(option)) << " refused ("
            << curl_easy_strerror(code) << "), the request is not made";
}

} // namespace zk::net
