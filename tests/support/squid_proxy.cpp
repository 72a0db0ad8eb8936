/*
 * Runs a squid process for one test out of a temporary folder that holds its configuration, hosts
 * file, PID file and logs. The constructor writes the hosts file, then hands startListeningServer
 * a plan whose callback writes the configuration for a given port and starts the child. The log
 * accessor reads the file squid writes, so it shows what has reached the disk by then.
 */
#include "support/squid_proxy.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/listening_server.h"
#include "support/test_files.h"

namespace zk::test {

namespace {

constexpr const char* kSquid = "/usr/sbin/squid";
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kStopGrace = std::chrono::seconds(5);

} // namespace

SquidProxy::SquidProxy(SquidOptions options) : options_(std::move(options)) {
  // TempDir leaves the folder at 0755, where only its owner can create files. The sticky bit keeps
  // other users from removing files that are not theirs.
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  std::ofstream hosts(folder_.file("hosts"));
  for (const std::string& host : options_.hosts) hosts << "127.0.0.1 " << host << "\n";
  // The flush brings out write errors before squid reads the file.
  if (!hosts.flush()) throw std::runtime_error("cannot write " + folder_.file("hosts"));
  const ListeningServerPlan plan{
      "squid", folder_.file("squid.pid"), kStartLimit,
      [this](int port) {
        // Set first, because writeConfig() puts port_ into the http_port line.
        port_ = port;
        writeConfig();
        // -N: no daemon, so the PID we hold is squid's own.
        return std::make_unique<ChildProcess>(std::vector<std::string>{kSquid, "-N", "-f", folder_.file("squid.conf")},
                                              folder_.file("stdout.log"));
      },
      [this] { return readFile(folder_.file("cache.log")) + readFile(folder_.file("stdout.log")); }};
  process_ = startListeningServer(plan, port_);
}

SquidProxy::~SquidProxy() {
  // Runs before the members go, so squid has been told to stop before folder_ deletes its files.
  if (process_) process_->stop(SIGTERM, kStopGrace);
}

std::string SquidProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string SquidProxy::accessLog() const { return readFile(folder_.file("access.log")); }

void SquidProxy::writeConfig() const {
  const std::string& dir = folder_.path();
  std::ofstream config(folder_.file("squid.conf"), std::ios::trunc);
  // Squid takes the first http_access line that matches, so the allow line must stand before "deny
  // all".
  config << "http_port 127.0.0.1:" << port_ << "\n"
         << "pid_filename " << dir << "/squid.pid\n"
         << "cache_log " << dir << "/cache.log\n"
         << "access_log stdio:" << dir << "/access.log\n"
         << "coredump_dir " << dir << "\n"
         << "hosts_file " << dir
         << "/hosts\n"
         // Names outside the hosts file are asked of a loopback address
         // where no DNS server answers: they fail, nothing leaves the machine.
         << "dns_nameservers 127.0.0.9\n"
         << "dns_timeout 2 seconds\n"
         << "cache deny all\n"
         << "cache_mem 1 MB\n"
         << "pinger_enable off\n"
         << "shutdown_lifetime 0 seconds\n"
         << "visible_hostname zk-test-proxy\n"
         << "acl test_client src 127.0.0.1\n"
         << (options_.refuse ? "http_access deny all\n" : "http_access allow test_client\nhttp_access deny all\n");
  if (!config.flush()) throw std::runtime_error("cannot write " + folder_.file("squid.conf"));
}

} // namespace zk::test
