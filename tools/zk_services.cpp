// zk-services: a stand-in for the maker's services on 127.0.0.1, for tests and
// the demo.
//
//   zk-services --port N --record FILE [--config FILE] [--address TEXT]
//               [--record-headers] [--fail PATH=MODE[:TIMES]]...
//               [--exit-with-parent]
//
// Serves:
//   GET  /AddUserInfo, /QueryUser, /AddUserLog, /ReportLog, /QueryTools,
//        /QueryDownloader                the web-log service (base address "/")
//   GET  /downloads/service/softwarelog.txt
//                                        the address file: by default this
//                                        server's own base address, without a
//                                        line break (--address replaces it)
//   GET  /csv                            geolocation: one CSV line, "success",
//                                        a country, ..., a city, ..., and last
//                                        the caller's address
//   POST /collect                        analytics collector: 200 with a GIF
//                                        (a form body over 8192 bytes is
//                                        refused with 413, as the real one
//                                        refuses it)
// The web-log service keeps its users in memory: AddUserInfo?guid=G issues a
// new user id for G, QueryUser?guid=G answers it (an empty body for an
// unknown G). QueryDownloader answers the product configuration XML of the
// demo product (--config FILE serves that file instead). Answers of text
// type are gzip-compressed for clients that accept it.
//
// Every request except the control requests below is appended to the record
// FILE as one line when it arrives: method, TAB, path with query as received,
// TAB, body, TAB, the header lines (with --record-headers; else nothing),
// then for each field of the request's form text (the query of a GET, the
// body of a form POST), in order, TAB, name, TAB, value, both decoded as a
// receiver decodes them ("+" a space, "%XX" the byte). Within a field, "\"
// is written "\\", TAB "\t", LF "\n" and CR "\r".
//
// Faults (--fail, or the control request): for requests to PATH (without
// query), the next TIMES answers (all, without TIMES) are
//   cut        headers, then the connection closes before the body
//   status500  status 500 with a short page
//   empty      status 200 with an empty body
//   html       status 200 with an HTML page
//   nosuccess  a geolocation failure line (without "success")
// Control requests, not recorded:
//   GET  /_control/fail?path=P&mode=M[&times=N]   sets (mode none: clears) a fault
//   POST /_control/reply?path=P                   the body becomes P's answer
//   GET  /_control/reset                          clears faults, answers, users
//
// Ends on SIGTERM or SIGINT, and with --exit-with-parent also when the
// process that started it ends (tests use it, so that a test killed halfway
// leaves no server behind). Exit code 1 when the port cannot be bound.
#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* kControlPrefix = "/_control/";
constexpr const char* kAddressFilePath = "/downloads/service/softwarelog.txt";

// The demo product's configuration, as the service's QueryDownloader answers it.
constexpr const char* kDemoConfiguration = R"(<?xml version="1.0" encoding="UTF-8"?>
<Downloader>
  <Downloader_id>46</Downloader_id>
  <Software_id>301</Software_id>
  <Site_id>102</Site_id>
  <Software_name>Zendrik Lumivo</Software_name>
  <Software_version>5.0.0.0</Software_version>
  <Process_name>Lumivo_NetFrameCheck.exe</Process_name>
  <Install_url></Install_url>
  <Download_url>http://dl.zendrik.example/lumivo/LumivoSetup.exe</Download_url>
  <Banner_url></Banner_url>
  <Licensefile_url></Licensefile_url>
  <Md5></Md5>
  <Filesize>1435451</Filesize>
  <Extra_download_url>http://www.zendrik.example/downloads/LumivoSetup.exe</Extra_download_url>
  <Cnet_download_url></Cnet_download_url>
  <Md5_extra></Md5_extra>
</Downloader>
)";

// A 1x1 transparent GIF, as a collector answers a hit.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\x00\x00\x00"
    "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

enum class Fault { none, cut, status500, empty, html, nosuccess };

struct FaultRule {
  Fault fault = Fault::none;
  int times = -1; // answers left; < 0: all
};

bool parseFault(const std::string& name, Fault& fault) {
  static const std::map<std::string, Fault> names = {{"none", Fault::none},           {"cut", Fault::cut},
                                                     {"status500", Fault::status500}, {"empty", Fault::empty},
                                                     {"html", Fault::html},           {"nosuccess", Fault::nosuccess}};
  const auto found = names.find(name);
  if (found == names.end()) return false;
  fault = found->second;
  return true;
}

std::string escapeField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default: out += c;
    }
  }
  return out;
}

std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

// The fields of a form text as a receiver reads them: split at "&" (empty
// pieces skipped), each piece at its first "=", both halves decoded by the
// HTTP library.
std::vector<std::pair<std::string, std::string>> formFields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('&', start), text.size());
    const std::string piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const size_t equals = piece.find('=');
    fields.emplace_back(httplib::detail::decode_url(piece.substr(0, equals), true),
                        equals == std::string::npos ? std::string()
                                                    : httplib::detail::decode_url(piece.substr(equals + 1), true));
  }
  return fields;
}

// The form text a request carries: a GET's query, a form POST's body.
std::string formTextOf(const httplib::Request& request) {
  if (request.method == "GET") {
    const size_t query = request.target.find('?');
    return query == std::string::npos ? std::string() : request.target.substr(query + 1);
  }
  const bool form = request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
  return form ? request.body : std::string();
}

class Services {
public:
  Services(int port, std::string recordPath, std::string configuration, std::string address, bool recordHeaders)
      : record_(recordPath, std::ios::app | std::ios::binary), configuration_(std::move(configuration)),
        address_(address.empty() ? "http://127.0.0.1:" + std::to_string(port) : std::move(address)),
        recordHeaders_(recordHeaders) {}

  bool recordOpen() const { return record_.is_open(); }

  void setFault(const std::string& path, Fault fault, int times) {
    const std::lock_guard lock(mutex_);
    if (fault == Fault::none) {
      faults_.erase(path);
    } else {
      faults_[path] = FaultRule{fault, times};
    }
  }

  void handle(const httplib::Request& request, httplib::Response& response) {
    const std::string path = pathOf(request.target);
    if (path.rfind(kControlPrefix, 0) == 0) return control(path, request, response);
    recordRequest(request);
    const Fault fault = takeFault(path);
    if (fault != Fault::none && fault != Fault::nosuccess) return answerFault(fault, response);
    if (request.method == "POST" && path == "/collect") {
      response.set_content(kGif, "image/gif");
      return;
    }
    if (request.method != "GET") {
      response.status = 404;
      return;
    }
    std::string reply;
    if (fault == Fault::nosuccess) {
      response.set_content("fail,reserved range," + request.remote_addr, "text/plain");
    } else if (overrideFor(path, reply)) {
      response.set_content(reply, "text/plain");
    } else if (path == "/csv") {
      response.set_content(
          "success,Switzerland,CH,ZH,Zurich,Zurich,8001,47.3769,8.5417,Europe/Zurich,"
          "Example Net,Example Org,AS64496 Example Net," +
              request.remote_addr,
          "text/plain");
    } else if (path == kAddressFilePath) {
      response.set_content(address_, "text/plain");
    } else if (path == "/AddUserInfo") {
      response.set_content(addUser(request.get_param_value("guid")), "text/plain");
    } else if (path == "/QueryUser") {
      response.set_content(findUser(request.get_param_value("guid")), "text/plain");
    } else if (path == "/AddUserLog" || path == "/ReportLog") {
      response.set_content("1", "text/plain");
    } else if (path == "/QueryTools") {
      response.set_content("<Tools></Tools>", "text/xml");
    } else if (path == "/QueryDownloader") {
      response.set_content(configuration_, "text/xml");
    } else {
      response.status = 404;
    }
  }

private:
  void control(const std::string& path, const httplib::Request& request, httplib::Response& response) {
    if (path == "/_control/fail") {
      Fault fault = Fault::none;
      if (!request.has_param("path") || !parseFault(request.get_param_value("mode"), fault)) {
        response.status = 400;
        return;
      }
      const int times = request.has_param("times") ? std::stoi(request.get_param_value("times")) : -1;
      setFault(request.get_param_value("path"), fault, times);
    } else if (path == "/_control/reply" && request.method == "POST" && request.has_param("path")) {
      const std::lock_guard lock(mutex_);
      replies_[request.get_param_value("path")] = request.body;
    } else if (path == "/_control/reset") {
      const std::lock_guard lock(mutex_);
      faults_.clear();
      replies_.clear();
      users_.clear();
    } else {
      response.status = 400;
      return;
    }
    response.set_content("ok", "text/plain");
  }

  void recordRequest(const httplib::Request& request) {
    std::string line =
        escapeField(request.method) + "\t" + escapeField(request.target) + "\t" + escapeField(request.body);
    std::string headers;
    if (recordHeaders_) {
      for (const auto& [name, value] : request.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        headers += name + ": " + value + "\n";
      }
    }
    line += "\t" + escapeField(headers);
    for (const auto& [name, value] : formFields(formTextOf(request)))
      line += "\t" + escapeField(name) + "\t" + escapeField(value);
    const std::lock_guard lock(mutex_);
    record_ << line << '\n' << std::flush;
  }

  Fault takeFault(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto found = faults_.find(path);
    if (found == faults_.end()) return Fault::none;
    const Fault fault = found->second.fault;
    if (found->second.times > 0 && --found->second.times == 0) faults_.erase(found);
    return fault;
  }

  static void answerFault(Fault fault, httplib::Response& response) {
    switch (fault) {
    case Fault::cut:
      // The headers promise a body that never comes: the provider gives up.
      response.set_content_provider(64, "application/octet-stream",
                                    [](size_t, size_t, httplib::DataSink&) { return false; });
      break;
    case Fault::status500:
      response.status = 500;
      response.set_content("<html><body>Internal Server Error</body></html>", "text/html");
      break;
    case Fault::empty: response.set_content("", "text/plain"); break;
    case Fault::html:
      response.set_content("<html><head><title>Hello</title></head><body>Not an image</body></html>", "text/html");
      break;
    default: break;
    }
  }

  bool overrideFor(const std::string& path, std::string& reply) {
    const std::lock_guard lock(mutex_);
    const auto found = replies_.find(path);
    if (found == replies_.end()) return false;
    reply = found->second;
    return true;
  }

  std::string addUser(const std::string& guid) {
    if (guid.empty()) return {};
    const std::lock_guard lock(mutex_);
    const std::string userId = std::to_string(10000000 + ++usersIssued_);
    users_[guid] = userId;
    return userId;
  }

  std::string findUser(const std::string& guid) {
    const std::lock_guard lock(mutex_);
    const auto found = users_.find(guid);
    return found == users_.end() ? std::string() : found->second;
  }

  std::mutex mutex_;
  std::ofstream record_;                       // guarded by mutex_
  std::map<std::string, FaultRule> faults_;    // guarded by mutex_
  std::map<std::string, std::string> replies_; // guarded by mutex_
  std::map<std::string, std::string> users_;   // guarded by mutex_
  int usersIssued_ = 0;                        // guarded by mutex_
  const std::string configuration_;
  const std::string address_;
  const bool recordHeaders_;
};

int usage() {
  std::cerr << "Usage: zk-services --port N --record FILE [--config FILE] [--address TEXT]\n"
               "                   [--record-headers] [--fail PATH=MODE[:TIMES]]... [--exit-with-parent]\n"
               "MODE: cut, status500, empty, html, nosuccess\n";
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string recordPath, configPath, address;
  bool recordHeaders = false;
  bool exitWithParent = false;
  std::vector<std::string> faults;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--port" && hasValue) {
      port = std::atoi(argv[++i]);
    } else if (argument == "--record" && hasValue) {
      recordPath = argv[++i];
    } else if (argument == "--config" && hasValue) {
      configPath = argv[++i];
    } else if (argument == "--address" && hasValue) {
      address = argv[++i];
    } else if (argument == "--fail" && hasValue) {
      faults.push_back(argv[++i]);
    } else if (argument == "--record-headers") {
      recordHeaders = true;
    } else if (argument == "--exit-with-parent") {
      exitWithParent = true;
    } else {
      return usage();
    }
  }
  if (port <= 0 || port > 65535 || recordPath.empty()) return usage();

  std::string configuration = kDemoConfiguration;
  if (!configPath.empty()) {
    std::ifstream in(configPath, std::ios::binary);
    if (!in) {
      std::cerr << "zk-services: cannot read " << configPath << "\n";
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    configuration = text.str();
  }

  Services services(port, recordPath, configuration, address, recordHeaders);
  if (!services.recordOpen()) {
    std::cerr << "zk-services: cannot open " << recordPath << "\n";
    return 2;
  }
  for (const std::string& rule : faults) {
    const auto equals = rule.find('=');
    const auto colon = rule.find(':', equals == std::string::npos ? 0 : equals);
    Fault fault = Fault::none;
    if (equals == std::string::npos ||
        !parseFault(rule.substr(equals + 1, colon == std::string::npos ? colon : colon - equals - 1), fault)) {
      return usage();
    }
    services.setFault(rule.substr(0, equals), fault,
                      colon == std::string::npos ? -1 : std::atoi(rule.c_str() + colon + 1));
  }

  // SIGTERM and SIGINT end the server; a thread of our own waits for them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  if (exitWithParent) {
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 0; // the parent ended before the request took hold
  }

  httplib::Server server;
  const auto handler = [&](const httplib::Request& request, httplib::Response& response) {
    services.handle(request, response);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  // One request per connection: a connection kept open would hold the end
  // of the server back by the keep-alive time after SIGTERM.
  server.set_keep_alive_max_count(1);
  if (!server.bind_to_port("127.0.0.1", port)) {
    std::cerr << "zk-services: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::thread stopper([&] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  });
  server.listen_after_bind();
  // listen_after_bind also returns when the socket fails; wake the stopper.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}
