#include "field/field_run.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "support/child_process.h"
#include "support/eventually.h"
#include "support/product_configuration.h"
#include "support/test_files.h"

namespace zk::test {

namespace {

constexpr std::uint64_t kBodySeed = 30;
// A guard against a hang, not a measure of speed.
constexpr auto kRunLimit = std::chrono::minutes(5);
constexpr const char* kInstalledProduct = "/programs/Zendrik/Zendrik Lumivo/Lumivo_NetFrameCheck.exe";

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

} // namespace

std::string FieldResult::summary() const {
  char text[240];
  std::snprintf(text, sizeof text,
                "exit %d, %d requests (%d refused), %.1f clock s (%.2f s), %.2f requests per clock s", exitCode,
                requests, refused, clockSeconds, realSeconds, perClockSecond());
  std::string summary = text;
  if (bodyBytes >= 0) summary += ", " + std::to_string(bodyBytes) + " body bytes";
  return summary;
}

FieldRun::FieldRun(const FieldRow& row) : row_(row) {
  const FieldServer& server = row_.server;
  body_ = server.body == FieldServer::Body::fakeSetup ? readFile(ZK_FAKE_SETUP_PATH)
                                                      : randomBytes(static_cast<size_t>(server.size), kBodySeed);
  if (server.kind == FieldServer::Kind::fault) {
    fault_ = std::make_unique<FaultServer>(body_, server.plan);
  } else {
    const std::string file = dir_.file("www" + server.path);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << body_;
    NginxOptions options;
    options.httpDirectives = server.nginxHttp;
    options.extraLocations = server.nginxServer;
    nginx_ = std::make_unique<NginxServer>(dir_.file("www"), options);
  }
  if (row_.client.program == FieldClient::Program::installer) {
    services_ = std::make_unique<ServicesProcess>(dir_);
    services_->useForSettings(dir_.file("registry"));
    Product product;
    product.downloadUrl = url();
    product.md5 = replaced(row_.client.md5);
    services_->reply("/QueryDownloader", configurationXml(product));
    std::filesystem::create_directories(dir_.file("tmp"));
  }
}

FieldRun::~FieldRun() = default;

std::string FieldRun::url() const { return fault_ ? fault_->url(row_.server.path) : nginx_->url(row_.server.path); }

std::string FieldRun::target() const {
  return row_.client.program == FieldClient::Program::fetch ? dir_.file("download.bin")
                                                            : dir_.file("tmp/Zendrik Lumivo");
}

void FieldRun::replaceBody(std::string body) {
  body_ = std::move(body);
  if (fault_) {
    fault_->setBody(body_);
  } else {
    // A new file in the old one's place, as a mirror publishes one.
    const std::string file = dir_.file("www" + row_.server.path);
    std::ofstream(file + ".new", std::ios::binary) << body_;
    std::filesystem::rename(file + ".new", file);
  }
}

std::string FieldRun::replaced(const std::string& text) const {
  const std::string md5 = md5Of(body_);
  return replaceAll(replaceAll(text, "{md5}", md5), "{MD5}", upper(md5));
}

int FieldRun::requests() const {
  return fault_ ? static_cast<int>(fault_->requestLog().size()) : static_cast<int>(nginx_->accessLog().size());
}

int FieldRun::refused() const {
  int count = 0;
  if (fault_) {
    for (const RequestRecord& request : fault_->requestLog()) count += request.status >= 400 ? 1 : 0;
  } else {
    for (const AccessRecord& request : nginx_->accessLog()) count += request.status >= 400 ? 1 : 0;
  }
  return count;
}

std::vector<std::string> FieldRun::commandLine() const {
  const FieldClient& client = row_.client;
  std::vector<std::string> argv = client.prefix;
  argv.insert(argv.end(), {"env", "LC_ALL=C", "ZK_CLOCK_SPEED=" + std::to_string(client.clockSpeed)});
  if (client.program == FieldClient::Program::installer) {
    argv.insert(argv.end(), {"TMPDIR=" + dir_.file("tmp"), "XDG_RUNTIME_DIR=" + dir_.path(),
                             "ZK_PROGRAM_FILES=" + dir_.file("programs"), "ZK_REGISTRY_DIR=" + dir_.file("registry"),
                             "ZK_URL_OPENER=/bin/true"});
  }
  argv.insert(argv.end(), client.environment.begin(), client.environment.end());
  if (client.program == FieldClient::Program::fetch) {
    argv.insert(argv.end(), {ZK_FETCH_PATH, url(), target(), "--log", dir_.file("fetch.log")});
  } else {
    argv.insert(argv.end(), {ZK_SETUP_PATH, "--unattended", "--accept-license"});
  }
  for (const std::string& argument : client.arguments) argv.push_back(replaced(argument));
  return argv;
}

std::string FieldRun::installerLog() const {
  std::string log;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(dir_.file("tmp"), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().extension() == ".log") log += readFile(it->path().string());
  }
  return log;
}

FieldResult FieldRun::run() {
  if (row_.client.prepare) row_.client.prepare(*this);
  const int requestsBefore = requests();
  const int refusedBefore = refused();
  const std::int64_t bytesBefore = fault_ ? fault_->bodyBytesSent() : 0;

  FieldResult result;
  const std::string outputPath = dir_.file("output.txt");
  std::filesystem::remove(outputPath);
  const auto began = std::chrono::steady_clock::now();
  ChildProcess client(commandLine(), outputPath);
  if (eventually([&] { return !client.running(); }, kRunLimit)) {
    const int status = *client.waitStatus();
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  } else {
    client.stop(SIGKILL, std::chrono::seconds(5));
  }
  result.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  result.clockSeconds = result.realSeconds * row_.client.clockSpeed;
  result.output = readFile(outputPath);
  if (row_.client.program == FieldClient::Program::fetch) {
    result.log = readFile(dir_.file("fetch.log"));
    result.fileMatches = md5OfFile(target()) == md5Of(body_);
  } else {
    result.log = installerLog();
    result.fileMatches = fileSize(dir_.path() + kInstalledProduct) > 0;
  }
  result.requests = requests() - requestsBefore;
  result.refused = refused() - refusedBefore;
  if (fault_) result.bodyBytes = fault_->bodyBytesSent() - bytesBefore;
  return result;
}

} // namespace zk::test
