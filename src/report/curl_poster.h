// CurlPoster: the web-log client's HTTP POST channel (analytics hits).
//
// One libcurl easy handle, set up once at construction and reused for every
// POST, so a connection to the collector can stay open between hits. Set-up,
// in order: the handle; the cookie jar and cookie file "cloud" in the
// registry store's folder (ZK_REGISTRY_DIR); every content encoding libcurl
// can decode; the policy of every request (net/policy.h) with a 15 s
// connect and a 20 s total time-out (clock seconds, platform/clock.h); the
// body callback; redirects followed. A failing step writes its message to
// the client log (client_log.h) and ends the set-up; the handle is then
// unusable and every later POST answers the code of that step.
//
// Threads: one thread at a time per object (the owner's).
#pragma once

#include <curl/curl.h>
#include <string>

#include "net/easy.h"

namespace zk::report {

class CurlPoster {
public:
  CurlPoster();
  ~CurlPoster();

  CurlPoster(const CurlPoster&) = delete;
  CurlPoster& operator=(const CurlPoster&) = delete;

  // POSTs body to url, with header as one extra header line when it is not
  // empty. Answers 0, or the libcurl code of the step that failed (the
  // failure is written to the client log). Clears reply() and sets status()
  // to 200 first; a completed request sets the status received.
  int post(const std::string& url, const std::string& header, const std::string& body);

  long status() const { return status_; }
  const std::string& reply() const { return reply_; }

private:
  static size_t onBody(char* data, size_t size, size_t count, void* context);

  std::string cookiePath_;
  std::string reply_;
  long status_ = 200;
  net::Easy easy_;
};

} // namespace zk::report
