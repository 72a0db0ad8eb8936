// A handle whose option libcurl refuses never makes its request: the rows
// set one value libcurl rejects after the whole policy and address, and the
// server, which takes connections and never answers, must see none.
#include <functional>
#include <gtest/gtest.h>

#include "net/easy.h"
#include "net/policy.h"
#include "support/silent_service.h"

namespace zk::net {
namespace {

TEST(CheckedOptions, ARefusedOptionMakesTheRequestFailWithoutConnecting) {
  zk::test::SilentService server;
  const struct {
    const char* name;
    CURLoption option;
    std::function<CURLcode(Easy&)> refusedSet;
  } cases[] = {
      // A protocol list libcurl does not take must not leave every protocol open.
      {"protocols", CURLOPT_PROTOCOLS_STR, [](Easy& e) { return e.set(CURLOPT_PROTOCOLS_STR, "nonsense"); }},
      {"redirect limit", CURLOPT_MAXREDIRS, [](Easy& e) { return e.set(CURLOPT_MAXREDIRS, -2L); }},
      {"TLS version", CURLOPT_SSLVERSION, [](Easy& e) { return e.set(CURLOPT_SSLVERSION, 99L); }},
      {"HTTP version", CURLOPT_HTTP_VERSION, [](Easy& e) { return e.set(CURLOPT_HTTP_VERSION, 99L); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Easy easy;
    // Were the request made, the silent server would hold it to this limit.
    ASSERT_EQ(applyPolicy(easy, {1000, 1000}), CURLE_OK);
    ASSERT_EQ(setAddress(easy, server.url() + "/collect"), CURLE_OK);
    const CURLcode refused = c.refusedSet(easy);
    EXPECT_NE(refused, CURLE_OK);
    EXPECT_EQ(easy.failure(), refused);
    EXPECT_EQ(easy.failedOption(), c.option);
    // Nothing later is taken either, and the request is not made.
    EXPECT_EQ(easy.set(CURLOPT_MAXREDIRS, 5L), refused);
    EXPECT_EQ(easy.perform(), refused);
  }
  EXPECT_EQ(server.accepted(), 0u);
}

} // namespace
} // namespace zk::net
