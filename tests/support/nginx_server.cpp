#include "support/nginx_server.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/test_files.h"

namespace zk::test {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopGrace = std::chrono::seconds(2);
// Another process may take the port between freeLoopbackPort() and nginx's
// bind; a few fresh ports make that harmless.
constexpr int kStartAttempts = 5;

} // namespace

NginxServer::NginxServer(std::string root, NginxOptions options)
    : root_(std::move(root)), options_(std::move(options)) {
  if (options_.https) makeCertificate();
  std::string failure;
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (start(failure)) return;
    if (failure.find("Address already in use") == std::string::npos) break;
  }
  throw std::runtime_error("nginx did not start: " + failure);
}

NginxServer::~NginxServer() {
  if (process_) process_->stop(SIGQUIT, kStopGrace);
}

std::string NginxServer::url(std::string_view path) const {
  std::string result = options_.https ? "https://127.0.0.1:" : "http://127.0.0.1:";
  result += std::to_string(port_);
  if (path.empty() || path.front() != '/') result += '/';
  result += path;
  return result;
}

std::string NginxServer::caBundlePath() const { return options_.https ? folder_.file("cert.pem") : std::string(); }

std::string NginxServer::errorLog() const { return readFile(folder_.file("error.log")); }

std::vector<AccessRecord> NginxServer::accessLog() const {
  std::vector<AccessRecord> records;
  std::istringstream lines(readFile(folder_.file("access.log")));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    AccessRecord record;
    fields >> record.method >> record.path >> record.status >> record.bytesSent;
    std::getline(fields >> std::ws, record.range);
    records.push_back(record);
  }
  return records;
}

void NginxServer::makeCertificate() {
  // The certificate is its own CA: a client that trusts this file verifies
  // the server for both names.
  const std::string log = folder_.file("openssl.log");
  const int code = runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                               "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                               "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", folder_.file("key.pem"),
                               "-out", folder_.file("cert.pem")},
                              log);
  if (code != 0) throw std::runtime_error("openssl could not make the test certificate:\n" + readFile(log));
}

void NginxServer::writeConfig() const {
  const std::string& dir = folder_.path();
  std::ofstream config(folder_.file("nginx.conf"), std::ios::trunc);
  config << "daemon off;\n"
            "master_process on;\n"
            "worker_processes 1;\n"
            "pid "
         << dir << "/nginx.pid;\n"
         << "error_log " << dir << "/error.log info;\n"
         << "events { worker_connections 512; }\n"
            "http {\n"
            "  log_format transfers '$request_method $uri $status $body_bytes_sent $http_range';\n"
            "  access_log "
         << dir << "/access.log transfers;\n"
         << "  default_type application/octet-stream;\n"
            "  sendfile on;\n";
  for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    config << "  " << kind << "_temp_path " << dir << "/" << kind << "_temp;\n";
  }
  config << "  server {\n"
            "    listen 127.0.0.1:"
         << port_ << (options_.https ? " ssl" : "") << ";\n"
         << "    server_name 127.0.0.1 localhost;\n"
            "    root "
         << root_ << ";\n";
  if (options_.https) {
    config << "    ssl_certificate " << dir << "/cert.pem;\n"
           << "    ssl_certificate_key " << dir << "/key.pem;\n";
  }
  config << options_.extraLocations << "\n  }\n}\n";
  if (!config.flush()) throw std::runtime_error("cannot write " + folder_.file("nginx.conf"));
}

bool NginxServer::start(std::string& failure) {
  port_ = freeLoopbackPort();
  writeConfig();
  const std::string pidFile = folder_.file("nginx.pid");
  std::remove(pidFile.c_str());
  // -e: the log nginx uses before it has read the config (else under /var/log).
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{kNginx, "-c", folder_.file("nginx.conf"), "-p",
                                                                     folder_.path() + "/", "-e", folder_.file("error.log")},
                                            folder_.file("stdout.log"));
  // nginx writes the pid file only after it listens, so the pid file naming
  // our child shows the port is nginx's and not someone else's.
  const std::string expectedPid = std::to_string(process_->pid()) + "\n";
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!process_->running()) {
      failure = "nginx exited during start-up; error log:\n" + errorLog() + readFile(folder_.file("stdout.log"));
      process_.reset();
      return false;
    }
    if (readFile(pidFile) == expectedPid && loopbackPortAccepts(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  failure = "nginx did not accept connections on port " + std::to_string(port_) + " in time; error log:\n" + errorLog();
  process_.reset();
  return false;
}

} // namespace zk::test
