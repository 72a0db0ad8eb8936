// The proxy every libcurl request of the installer goes through, taken from
// the variables a Linux desktop sets for it: http_proxy, https_proxy,
// all_proxy and no_proxy, each also in upper case (the lower-case form wins
// when both are set and not empty).
//
// libcurl reads most of these by itself, but not HTTP_PROXY (a CGI program
// gets that name from a request header, so libcurl refuses it). An installer
// is no CGI program, and desktop environments and many company set-ups
// export only the upper-case forms, so the choice is made here, once, and
// handed to libcurl explicitly: every handle (engine, page fetch, web-log,
// analytics) gets it from setAddress (policy.h) with the address it requests.
//
// The proxy is chosen by the address's scheme: <scheme>_proxy, else
// all_proxy. An HTTPS address goes through the proxy as a CONNECT tunnel,
// so TLS is still between the installer and the server, and the server's
// certificate is verified as without a proxy. A redirect keeps the proxy of
// the first address. Hosts matched by no_proxy are reached directly
// (libcurl's matching: host names and their subdomains, IP addresses, "*").
//
// Threads: any; the environment is read, never changed.
#pragma once

#include <curl/curl.h>
#include <functional>
#include <string>
#include <string_view>

#include "net/easy.h"

namespace zk::net {

struct ProxyChoice {
  std::string proxy;   // empty: no proxy
  std::string noProxy; // hosts reached directly; empty: none
  bool operator==(const ProxyChoice&) const = default;
};

// The value of an environment variable; empty when unset.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// The choice for a request to url, from environment (the process's when
// not given).
ProxyChoice chooseProxy(std::string_view url, const EnvironmentLookup& environment = {});

// The proxy a request to url goes through: chooseProxy's, or empty when its
// no_proxy list names the address's host (libcurl's rules: "*" for every
// host, else a name that is the host or a domain above it, with or without
// a leading dot, or the host's IP address as written). For messages: the
// request itself leaves the matching to libcurl.
std::string proxyInUse(std::string_view url, const EnvironmentLookup& environment = {});

// The proxy as it may be shown to the user: without the user name and
// password that its address may carry ("http://u:p@host:3128" gives
// "http://host:3128").
std::string proxyForDisplay(std::string_view proxy);

// Sets CURLOPT_PROXY and CURLOPT_NOPROXY on easy from chooseProxy(url),
// and the CA bundle of ZK_CA_BUNDLE (when set) for a proxy reached over
// TLS. A proxy or no_proxy list the choice leaves empty is reset to
// libcurl's default, which then finds none either.
CURLcode applyProxy(Easy& easy, std::string_view url);

} // namespace zk::net
