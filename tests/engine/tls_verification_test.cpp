// Every kind of HTTPS request the installer makes verifies the server: against
// nginx with a self-signed certificate each one fails, and each one succeeds
// once ZK_CA_BUNDLE names that certificate, so the failure is the
// verification and nothing else.
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "engine/downloader.h"
#include "engine/libcurl_tool.h"
#include "platform/file_system.h"
#include "report/curl_poster.h"
#include "report/http_get.h"
#include "support/nginx_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

using zk::test::NginxServer;

const std::string kPage = "<html><body data-dl-url='https://127.0.0.1/x'>page</body></html>\n";

using zk::test::ScopedEnv;

struct Setting {
  const NginxServer& server;
  const zk::test::TempDir& out;
  std::string served; // the file f.bin that the server serves
  // Whether the request under test is made with the certificate trusted.
  bool trusted;
  // ZK_CA_BUNDLE for a trusted request; empty: the system's store.
  std::string bundle() const { return trusted ? server.caBundlePath() : std::string(); }
};

// The segments of a download whose size probe was made with trust: only
// the segment requests meet the server without it.
bool downloadSegments(const Setting& s) {
  const std::string target = s.out.file(s.trusted ? "trusted.bin" : "untrusted.bin");
  CDownloader downloader(s.server.url("f.bin"), target, target + ".xml", 3);
  {
    ScopedEnv probeTrust("ZK_CA_BUNDLE", s.server.caBundlePath());
    if (downloader.downloadInit() != EC_SUCCESS) return false;
  }
  ScopedEnv segmentTrust("ZK_CA_BUNDLE", s.bundle());
  downloader.start();
  // Untrusted attempts fail at once and are tried again: a while is enough.
  for (int i = 0; i < 200 && downloader.getState() != CDownloader::DOWNLOAD_STOP; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  downloader.stop();
  downloader.waitForControlThread();
  const bool finished = downloader.taskManager().allTasksFinished();
  return finished && zk::test::md5OfFile(target) == zk::test::md5OfFile(s.served);
}

struct RequestKind {
  const char* name;
  std::function<bool(const Setting&)> succeeds;
};

const RequestKind kRequests[] = {
    {"engine size probe",
     [](const Setting& s) {
       ScopedEnv trust("ZK_CA_BUNDLE", s.bundle());
       std::string header;
       return CLibcurlTool().getHttpHeader(s.server.url("f.bin"), header) == CURLE_OK &&
              header.find(" 200 ") != std::string::npos;
     }},
    {"engine segment download", downloadSegments},
    {"page fetch",
     [](const Setting& s) {
       ScopedEnv trust("ZK_CA_BUNDLE", s.bundle());
       std::string text;
       return CLibcurlTool().sendRequest(s.server.url("page.html"), 0, 200000, false, text) == CURLE_OK &&
              text == kPage;
     }},
    {"web-log GET",
     [](const Setting& s) {
       ScopedEnv trust("ZK_CA_BUNDLE", s.bundle());
       std::string reply;
       return zk::report::httpGet(s.server.url("page.html"), reply) == 0 && reply == kPage;
     }},
    {"analytics POST",
     [](const Setting& s) {
       ScopedEnv trust("ZK_CA_BUNDLE", s.bundle());
       ScopedEnv cookies("ZK_REGISTRY_DIR", s.out.path());
       zk::report::CurlPoster poster;
       return poster.post(s.server.url("collect"), "", "v=1&t=event") == CURLE_OK && poster.status() == 204;
     }},
};

TEST(TlsVerification, EveryRequestFailsWithoutTrustAndSucceedsWithIt) {
  zk::test::TempDir www;
  zk::test::TempDir out;
  zk::test::writeRandomFile(www.file("f.bin"), 2 * 1048576 + 7, 3);
  ASSERT_TRUE(zk::platform::writeFileAtomically(www.file("page.html"), kPage));
  ::chmod(www.file("page.html").c_str(), 0644);
  zk::test::NginxOptions options;
  options.https = true;
  options.extraLocations = "location = /collect { return 204; }\n";
  NginxServer server(www.path(), options);
  for (const RequestKind& request : kRequests) {
    SCOPED_TRACE(request.name);
    EXPECT_FALSE(request.succeeds({server, out, www.file("f.bin"), false})) << "a server nobody trusts was accepted";
    EXPECT_TRUE(request.succeeds({server, out, www.file("f.bin"), true})) << "the trusted server was refused";
  }
}

} // namespace

} // namespace zk::engine
