// The owner of one libcurl easy handle, through which every option is set.
//
// Each option is checked as it is set. The first one libcurl refuses is
// logged and makes the handle unusable: from then on no option is set and
// perform() answers that code without a request, so a handle never runs with
// half of its settings. A handle that could not be made answers
// CURLE_FAILED_INIT in the same way.
//
// Threads: one thread at a time (the transfer loop takes a handle over while
// its owner waits).
#pragma once

#include <curl/curl.h>
#include <type_traits>

namespace zk::net {

class Easy {
public:
  Easy();
  ~Easy();
  Easy(const Easy&) = delete;
  Easy& operator=(const Easy&) = delete;

  // Sets one option; CURLE_OK when libcurl took it. libcurl reads integer
  // options as long and sizes as curl_off_t, so a plain int is refused here.
  template <typename T> CURLcode set(CURLoption option, T value) {
    static_assert(!std::is_same_v<T, int> && !std::is_same_v<T, bool>, "libcurl reads integer options as long");
    if (failure_ != CURLE_OK) return failure_;
    const CURLcode code = curl_easy_setopt(handle_, option, value);
    if (code != CURLE_OK) refuse(option, code);
    return code;
  }

  // Runs the request with the options set; the refusal that made the handle
  // unusable instead, without a request.
  CURLcode perform();

  // CURLE_OK while every option was taken.
  CURLcode failure() const { return failure_; }
  // The option that was refused; meaningful only after a failure.
  CURLoption failedOption() const { return failedOption_; }

  // For the calls that read from a handle (curl_easy_getinfo) and the multi
  // interface; null when no handle could be made.
  CURL* get() const { return handle_; }

private:
  void refuse(CURLoption option, CURLcode code);

  CURL* handle_ = nullptr;
  CURLcode failure_ = CURLE_OK;
  CURLoption failedOption_ = CURLOPT_LASTENTRY;
};

} // namespace zk::net
