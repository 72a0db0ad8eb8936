// The proxy choice of every request: which of the usual variables wins for
// which address.
#include <gtest/gtest.h>
#include <map>

#include "net/proxy.h"

namespace {

using zk::net::chooseProxy;
using zk::net::ProxyChoice;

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
      {"empty lower counts as unset",
       {{"http_proxy", ""}, {"HTTP_PROXY", "http://up"}},
       "http://h/a",
       {"http://up", ""}},
      {"https by its own",
       {{"http_proxy", "http://plain"}, {"https_proxy", "http://tls"}},
       "https://h/a",
       {"http://tls", ""}},
      {"https upper", {{"HTTPS_PROXY", "http://tls"}}, "https://h/a", {"http://tls", ""}},
      {"http proxy is not for https", {{"http_proxy", "http://plain"}}, "https://h/a", {}},
      {"scheme in capitals", {{"https_proxy", "http://tls"}}, "HTTPS://h/a", {"http://tls", ""}},
      {"all_proxy for any", {{"all_proxy", "socks5h://s:1080"}}, "https://h/a", {"socks5h://s:1080", ""}},
      {"ALL_PROXY", {{"ALL_PROXY", "http://all"}}, "http://h/a", {"http://all", ""}},
      {"scheme's own before all",
       {{"all_proxy", "http://all"}, {"HTTP_PROXY", "http://own"}},
       "http://h/a",
       {"http://own", ""}},
      {"no_proxy",
       {{"http_proxy", "http://p"}, {"no_proxy", "127.0.0.1,.corp"}},
       "http://h/a",
       {"http://p", "127.0.0.1,.corp"}},
      {"NO_PROXY", {{"NO_PROXY", "localhost"}}, "http://h/a", {"", "localhost"}},
      {"no_proxy lower wins", {{"no_proxy", "a"}, {"NO_PROXY", "b"}}, "http://h/a", {"", "a"}},
      {"no scheme", {{"http_proxy", "http://p"}}, "dl.zendrik.example/a", {}},
  };
  for (const auto& c : cases) {
    const ProxyChoice choice = chooseProxy(c.url, [&](const char* name) -> std::string {
      const auto found = c.environment.find(name);
      return found != c.environment.end() ? found->second : "";
    });
    EXPECT_EQ(choice.proxy, c.expected.proxy) << c.name;
    EXPECT_EQ(choice.noProxy, c.expected.noProxy) << c.name;
  }
}

// What a message names as the proxy of an address.
TEST(ChooseProxy, TheProxyInUseLeavesOutTheHostsOfNoProxy) {
  const struct {
    const char* url;
    const char* noProxy;
    const char* expected;
  } cases[] = {
      {"http://dl.zendrik.example/a", "", "http://p:3128"},
      {"http://dl.zendrik.example/a", "*", ""},
      {"http://dl.zendrik.example/a", "localhost,zendrik.example", ""},
      {"http://dl.zendrik.example/a", ".zendrik.example", ""},
      {"http://DL.Zendrik.Example:8080/a", "zendrik.example", ""},
      {"http://dl.zendrik.example/a", "endrik.example", "http://p:3128"},
      {"http://dl.zendrik.example/a", "dl.zendrik.example.org", "http://p:3128"},
      {"http://user:pw@127.0.0.1:81/a", "localhost, 127.0.0.1", ""},
      {"http://[::1]:81/a", "::1", ""},
      {"http://127.0.0.2/a", "127.0.0.1", "http://p:3128"},
  };
  for (const auto& c : cases) {
    const std::string inUse = zk::net::proxyInUse(c.url, [&](const char* name) -> std::string {
      if (std::string(name) == "http_proxy") return "http://p:3128";
      if (std::string(name) == "no_proxy") return c.noProxy;
      return "";
    });
    EXPECT_EQ(inUse, c.expected) << c.url << " / " << c.noProxy;
  }
}

TEST(ChooseProxy, ShownWithoutItsPassword) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://user:secret@proxy.corp:3128", "http://proxy.corp:3128"},
      {"http://user@proxy.corp:3128/", "http://proxy.corp:3128/"},
      {"proxy.corp:3128", "proxy.corp:3128"},
      {"user:p%40ss@proxy.corp", "proxy.corp"},
      {"http://proxy.corp:3128", "http://proxy.corp:3128"},
  };
  for (const auto& [proxy, shown] : cases) EXPECT_EQ(zk::net::proxyForDisplay(proxy), shown) << proxy;
}

} // namespace
