// Debian's nginx (/usr/sbin/nginx), started for one test on a free 127.0.0.1
// port, serving a folder; stopped by its PID when the object goes.
//
// The server writes its configuration, pid file, error log and the five temp
// folders into a temporary folder of its own, so nothing under /var is used.
// It serves byte ranges (206, 416), If-Range and HEAD as nginx does. With
// https, a self-signed certificate for 127.0.0.1 and localhost (and
// certificateHost when given) is made at
// start-up with the openssl command; caBundlePath() is the file a client
// trusts to verify it.
//
// extraLocations is pasted into the server block as it is, e.g.
//   location = /r1 { return 302 /r2; }
//   location = /r2 { return 302 $scheme://127.0.0.1:$server_port/file.bin; }
//   location /slow/ { limit_rate 512k; }
// nginx turns a relative Location into an absolute one unless the location
// says "absolute_redirect off;". The served folder and its parents must be
// readable by others (TempDir is): started as root, nginx's workers run as
// nobody.
//
// Threads: construct and destroy on one thread; the const accessors are safe
// from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zk::test {

// One line of the access log: a request as nginx answered it.
struct AccessRecord {
  std::string method;
  std::string path; // without the query
  int status = 0;
  int64_t bytesSent = 0;   // body bytes nginx sent (also of a request the client cut short)
  uint64_t connection = 0; // nginx's serial number of the connection that carried it
  std::string protocol;    // "HTTP/1.1", "HTTP/2.0"
  double endSeconds = 0;   // when the answer was done (Unix time, ms resolution)
  double seconds = 0;      // from the request's first byte read to the answer's end
  std::string range;       // the Range header asked for, "-" if none
};

struct NginxOptions {
  bool https = false;
  std::string extraLocations{};
  // A further host name the certificate is made for (a name that only a
  // proxy of the test resolves); empty: none.
  std::string certificateHost{};
  // Pasted into the http block as it is, before the server block, for
  // directives that belong there (limit_conn_zone, limit_req_zone).
  std::string httpDirectives{};
  // With https: HTTP/2 is offered as well (clients without it keep HTTP/1.1).
  bool http2 = false;
};

class NginxServer {
public:
  // Starts nginx serving root and returns once it accepts connections.
  // Throws std::runtime_error, with nginx's error log, when it does not come
  // up.
  explicit NginxServer(std::string root, NginxOptions options = {});
  // Graceful stop (SIGQUIT), then harder signals after a grace period.
  ~NginxServer();

  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT/path" (https when so configured); a missing
  // leading "/" on path is added.
  std::string url(std::string_view path) const;
  // The certificate to trust for https; empty for plain HTTP.
  std::string caBundlePath() const;
  // The content of nginx's error log so far.
  std::string errorLog() const;
  // Every request nginx has finished so far, in order (a location may turn
  // its own access log elsewhere). nginx writes a line when a request ends,
  // so one still running is not in it.
  std::vector<AccessRecord> accessLog() const;
  pid_t pid() const { return process_ ? process_->pid() : -1; }

private:
  void makeCertificate();
  void writeConfig() const;

  std::string root_;
  NginxOptions options_;
  TempDir folder_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

} // namespace zk::test
