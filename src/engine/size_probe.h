// The size probe: what a download learns about the file before it plans its
// segments. A header request (HEAD) for the address, following its
// redirects; where the HEAD is refused (403 from an address signed for GET
// only, 405 or 501 from a server that allows no HEAD), a GET of the first
// byte instead ("Range: bytes=0-0"), whose Content-Range names the total.
// Besides the size, the answer tells the version of the file (its ETag or
// Last-Modified date, for If-Range) and whether the server sends ranges.
//
// Threads: any thread; each call makes its own requests.
#pragma once

#include <cstdint>
#include <string>

#include "engine/server_answer.h"

namespace zk::engine {

struct ProbeResult {
  // The size of the whole file; 0 when none was learnt.
  int64_t length = 0;
  // A successful answer said the file has no bytes at all.
  bool empty = false;
  // Where the redirects ended: the address the segments are asked from.
  std::string address;
  // The version of the file (http::validatorOf); empty when unknown.
  std::string validator;
  // The server sends no ranges: "Accept-Ranges: none", or a 200 with the
  // whole file to the ranged GET.
  bool rangesRefused = false;
  // The status of the refused HEAD when the GET was asked instead; 0 if not.
  int refusedHead = 0;
  // The last answer (its status, Retry-After and libcurl's result), for a
  // probe that is asked again.
  ServerAnswer answer;
};

// Probes url, following at most maxRedirects redirects. Logs what it found.
ProbeResult probeFile(const std::string& url, int maxRedirects);

} // namespace zk::engine
