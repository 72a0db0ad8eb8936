/*
 * Runs a real nginx for one test, with its configuration, certificate, pid file and logs in one
 * folder. The constructor makes the certificate if HTTPS is asked for, then hands
 * startListeningServer a callback that writes the configuration for a given port and launches
 * nginx on it. The log readers parse what nginx has written to that folder so far, and the
 * destructor stops the process.
 */
#include "support/nginx_server.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/listening_server.h"
#include "support/test_files.h"

namespace zk::test {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopGrace = std::chrono::seconds(2);

} // namespace

NginxServer::NginxServer(std::string root, NginxOptions options)
    : root_(std::move(root)), options_(std::move(options)) {
  // Comes before the start because the configuration names cert.pem and key.pem, and nginx does
  // not start without them. One certificate serves every port tried, since it names hosts and not
  // ports.
  if (options_.https) makeCertificate();
  const ListeningServerPlan plan{"nginx", folder_.file("nginx.pid"), kStartLimit,
                                 [this](int port) {
                                   // Set before writeConfig, which takes the listen port from
                                   // port_. An attempt on another port rewrites the whole file.
                                   port_ = port;
                                   writeConfig();
                                   // -e: the log nginx uses before it has read the
                                   // config (else under /var/log).
                                   return std::make_unique<ChildProcess>(
                                       std::vector<std::string>{kNginx, "-c", folder_.file("nginx.conf"), "-p",
                                                                folder_.path() + "/", "-e", folder_.file("error.log")},
                                       folder_.file("stdout.log"));
                                 },
                                 [this] { return errorLog() + readFile(folder_.file("stdout.log")); }};
  process_ = startListeningServer(plan, port_);
}

NginxServer::~NginxServer() {
  // SIGQUIT is nginx's graceful stop: workers finish the requests they are serving before they
  // exit.
  if (process_) process_->stop(SIGQUIT, kStopGrace);
}

std::string NginxServer::url(std::string_view path) const {
  std::string result = options_.https ? "https://127.0.0.1:" : "http://127.0.0.1:";
  result += std::to_string(port_);
  // Both "file" and "/file" end in "/file"; an empty path gives "/".
  if (path.empty() || path.front() != '/') result += '/';
  result += path;
  return result;
}

std::string NginxServer::caBundlePath() const { return options_.https ? folder_.file("cert.pem") : std::string(); }

std::string NginxServer::errorLog() const { return readFile(folder_.file("error.log")); }

// Reads the fields in the order of log_format in writeConfig, so the two must change together.
// nginx logs a request when it ends, so records stand in order of completion, not of arrival.
std::vector<AccessRecord> NginxServer::accessLog() const {
  std::vector<AccessRecord> records;
  std::istringstream lines(readFile(folder_.file("access.log")));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    AccessRecord record;
    fields >> record.method >> record.path >> record.status >> record.bytesSent >> record.connection >>
        record.protocol >> record.endSeconds >> record.seconds;
    // The range is last and takes the rest of the line because it may hold spaces, as in
    // "bytes=0-1, 5-6". nginx writes "-" for a request without a Range header.
    std::getline(fields >> std::ws, record.range);
    records.push_back(record);
  }
  return records;
}

void NginxServer::makeCertificate() {
  // The certificate is its own CA: a client that trusts this file verifies
  // the server for every name it was made for.
  const std::string log = folder_.file("openssl.log");
  std::string names = "subjectAltName=IP:127.0.0.1,DNS:localhost";
  if (!options_.certificateHost.empty()) names += ",DNS:" + options_.certificateHost;
  // -nodes leaves the key unencrypted, so nginx can load it without asking for a passphrase.
  const int code = runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                               "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", names, "-keyout",
                               folder_.file("key.pem"), "-out", folder_.file("cert.pem")},
                              log);
  if (code != 0) throw std::runtime_error("openssl could not make the test certificate:\n" + readFile(log));
}

void NginxServer::writeConfig() const {
  const std::string& dir = folder_.path();
  std::ofstream config(folder_.file("nginx.conf"), std::ios::trunc);
  // In the foreground nginx stays the child that was started, so the pid file names our child, as
  // startListeningServer requires.
  config << "daemon off;\n"
            "master_process on;\n"
            "worker_processes 1;\n"
            "pid "
         << dir << "/nginx.pid;\n"
         << "error_log " << dir << "/error.log info;\n"
         << "events { worker_connections 512; }\n"
            "http {\n"
            "  log_format transfers '$request_method $uri $status $body_bytes_sent "
            "$connection $server_protocol $msec $request_time $http_range';\n"
            "  access_log "
         << dir << "/access.log transfers;\n"
         << "  default_type application/octet-stream;\n"
            "  sendfile on;\n";
  // Keeps nginx's temporary folders in the test's own folder; the built-in defaults may lie where
  // an ordinary user cannot write.
  for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    config << "  " << kind << "_temp_path " << dir << "/" << kind << "_temp;\n";
  }
  // These land in the http block, ahead of the server block; extraLocations go inside the server
  // block, at its end.
  config << options_.httpDirectives << "\n";
  config << "  server {\n"
            "    listen 127.0.0.1:"
         << port_ << (options_.https ? " ssl" : "") << (options_.https && options_.http2 ? " http2" : "") << ";\n"
         << "    server_name 127.0.0.1 localhost;\n"
            "    root "
         << root_ << ";\n";
  if (options_.https) {
    config << "    ssl_certificate " << dir << "/cert.pem;\n"
           << "    ssl_certificate_key " << dir << "/key.pem;\n";
  }
  config << options_.extraLocations << "\n  }\n}\n";
  // Flushing here brings out a failed open or write as an exception; the stream's destructor would
  // drop the error and nginx would read a missing or partial file.
  if (!config.flush()) throw std::runtime_error("cannot write " + folder_.file("nginx.conf"));
}

} // namespace zk::test
