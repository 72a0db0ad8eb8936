// The proxy choice of every request: which of the usual variables wins for
// which address.
#include <gtest/gtest.h>
#include <map>

#include "report/curl_proxy.h"

namespace {

using zk::report::chooseProxy;
using zk::report::ProxyChoice;

// Runs chooseProxy over a table of environments and URLs and compares both parts of its answer,
// the proxy and the no-proxy list. Each case brings its own variables in a map, reached through a
// lookup callback, so the process environment plays no part and cases cannot affect each other. An
// expected value of {} means that both texts are empty.
TEST(ChooseProxy, TakesTheVariablesADesktopSets) {
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* url;
    ProxyChoice expected;
  } cases[] = {
      {"none", {}, "http://dl.zendrik.example/a", {}},
      {"http lower", {{"http_proxy", "http://p:3128"}}, "http://h/a", {"http://p:3128", ""}},
      // libcurl itself ignores this one; an installer takes it.
      {"http upper", {{"HTTP_PROXY", "http://P:3128"}}, "http://h/a", {"http://P:3128", ""}},
      {"lower wins", {{"http_proxy", "http://low"}, {"HTTP_PROXY", "http://up"}}, "http://h/a", {"http://low", ""}},
      {"empty lower counts as unset", {{"http_proxy", ""}, {"HTTP_PROXY", "http://up"}}, "http://h/a",
       {"http://up", ""}},
      {"https by its own", {{"http_proxy", "http://plain"}, {"https_proxy", "http://tls"}}, "https://h/a",
       {"http://tls", ""}},
      {"https upper", {{"HTTPS_PROXY", "http://tls"}}, "https://h/a", {"http://tls", ""}},
      {"http proxy is not for https", {{"http_proxy", "http://plain"}}, "https://h/a", {}},
      {"scheme in capitals", {{"https_proxy", "http://tls"}}, "HTTPS://h/a", {"http://tls", ""}},
      {"all_proxy for any", {{"all_proxy", "socks5h://s:1080"}}, "https://h/a", {"socks5h://s:1080", ""}},
      {"ALL_PROXY", {{"ALL_PROXY", "http://all"}}, "http://h/a", {"http://all", ""}},
      {"scheme's own before all", {{"all_proxy", "http://all"}, {"HTTP_PROXY", "http://own"}}, "http://h/a",
       {"http://own", ""}},
      {"no_proxy", {{"http_proxy", "http://p"}, {"no_proxy", "127.0.0.1,.corp"}}, "http://h/a",
       {"http://p", "127.0.0.1,.corp"}},
      {"NO_PROXY", {{"NO_PROXY", "localhost"}}, "http://h/a", {"", "localhost"}},
      {"no_proxy lower wins", {{"no_proxy", "a"}, {"NO_PROXY", "b"}}, "http://h/a", {"", "a"}},
      {"no scheme", {{"http_proxy", "http://p"}}, "dl.zendrik.example/a", {}},
  };
  for (const auto& c : cases) {
    const ProxyChoice choice = chooseProxy(c.url, [&](const char* name) -> std::string {
      const auto found = c.environment.find(name);
      // A variable that is not in the map reads as an empty string, just like one set to nothing.
      // That is why an empty http_proxy must give way to HTTP_PROXY.
      return found != c.environment.end() ? found->second : "";
    });
    EXPECT_EQ(choice.proxy, c.expected.proxy) << c.name;
    EXPECT_EQ(choice.noProxy, c.expected.noProxy) << c.name;
  }
}

} // namespace
