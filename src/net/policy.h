// What every libcurl request of the installer obeys, whoever makes it (the
// download engine, the web-log client, the analytics sender):
// - only http and https are spoken, also after a redirect: an address from
//   the configuration, a web page or a Location header never makes a request
//   read a local file or talk another protocol;
// - TLS peers and host names are always verified, against ZK_CA_BUNDLE when
//   it is set (else the system's store);
// - no signals (the requests run on many threads);
// - the connect and total time-outs the caller names, in clock milliseconds
//   (platform/clock.h), so that a faster test clock shortens them too;
// - the proxy of the environment for the address requested (proxy.h).
//
// Everything else (ranges, headers, bodies, callbacks, redirects followed or
// not) is the caller's, set through the same checked Easy::set.
#pragma once

#include <cstdint>
#include <string>

#include "net/easy.h"

namespace zk::net {

struct Timeouts {
  uint32_t connectMs;   // clock milliseconds to make the connection
  uint32_t totalMs = 0; // clock milliseconds for the whole request; 0: no limit
};

// Sets the protocols, TLS, signal and time-out options on easy. Answers the
// code of the option refused, which leaves easy unusable.
CURLcode applyPolicy(Easy& easy, const Timeouts& timeouts);

// Sets the address of the next request and the proxy that goes with it; a
// handle used for more than one address calls it for each.
CURLcode setAddress(Easy& easy, const std::string& url);

} // namespace zk::net
