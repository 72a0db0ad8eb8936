/*
 * Puts the common request settings on a handle through Easy::set. Each step runs only while the
 * ones before it succeeded, so the code answered is that of the first refusal.
 */
#include "net/policy.h"

#include "net/proxy.h"
#include "platform/clock.h"
#include "platform/settings.h"

namespace zk::net {

namespace {

constexpr const char* kProtocols = "http,https";

long realMs(uint32_t ms) { return static_cast<long>(platform::clock().realDuration(ms).count()); }

} // namespace

CURLcode applyPolicy(Easy& easy, const Timeouts& timeouts) {
  CURLcode code = easy.set(CURLOPT_PROTOCOLS_STR, kProtocols);
  if (code == CURLE_OK) code = easy.set(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
  if (code == CURLE_OK) code = easy.set(CURLOPT_NOSIGNAL, 1L);
  if (code == CURLE_OK) code = easy.set(CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate match the host name.
  if (code == CURLE_OK) code = easy.set(CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string bundle = platform::caBundle();
  // libcurl copies string options, so bundle may end with this function.
  if (code == CURLE_OK && !bundle.empty()) code = easy.set(CURLOPT_CAINFO, bundle.c_str());
  if (code == CURLE_OK) code = easy.set(CURLOPT_CONNECTTIMEOUT_MS, realMs(timeouts.connectMs));
  if (code == CURLE_OK && timeouts.totalMs != 0) code = easy.set(CURLOPT_TIMEOUT_MS, realMs(timeouts.totalMs));
  return code;
}

CURLcode setAddress(Easy& easy, const std::string& url) {
  CURLcode code = easy.set(CURLOPT_URL, url.c_str());
  // The proxy depends on the scheme of url, so it is chosen anew with each address.
  if (code == CURLE_OK) code = applyProxy(easy, url);
  return code;
}

} // namespace zk::net
