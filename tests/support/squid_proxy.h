// Debian's squid as the company proxy of a test: started on a free
// 127.0.0.1 port with a configuration of its own (no cache, no DNS server
// but an unused loopback address, a hosts file of the test's own), stopped
// by its PID when the object goes.
//
// The names of `hosts` resolve to 127.0.0.1 for squid alone, so a request
// that reaches such a name without the proxy fails. Squid forwards plain
// HTTP requests and opens CONNECT tunnels to any port; with refuse, it
// answers every request with 403 instead.
//
// Started as root, squid works as the user "proxy": its folder is opened to
// everyone for its logs.
//
// Threads: construct and destroy on one thread; the const accessors are safe
// from any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zk::test {

struct SquidOptions {
  std::vector<std::string> hosts;
  bool refuse = false;
};

class SquidProxy {
public:
  // Returns once squid accepts connections; throws std::runtime_error with
  // squid's log when it does not come up.
  explicit SquidProxy(SquidOptions options);
  ~SquidProxy();

  SquidProxy(const SquidProxy&) = delete;
  SquidProxy& operator=(const SquidProxy&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", the value of http_proxy and https_proxy.
  std::string url() const;
  // One line per request squid handled: "... METHOD URL ..." (a tunnel as
  // "CONNECT host:port").
  std::string accessLog() const;

private:
  void writeConfig() const;

  SquidOptions options_;
  TempDir folder_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

} // namespace zk::test
