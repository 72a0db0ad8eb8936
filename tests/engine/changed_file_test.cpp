// Downloads whose file changes on its server while they run, whose signed
// redirect target expires, or whose server has no ranges: each ends in the
// server's current file, or in a clear result, without storming the server.
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "download_run.h"
#include "engine/download_impl.h"
#include "engine/plan_review.h"
#include "platform/connectivity.h"
#include "platform/file_system.h"
#include "recording_sinks.h"
#include "support/eventually.h"
#include "support/fault_server.h"
#include "support/scoped_seam.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

using zk::test::FaultPlan;
using zk::test::FaultServer;

constexpr int64_t kMiB = 1048576;

class ChangedFile : public ::testing::Test {
protected:
  // The stall limit passes in 1.2 s, an attempt's 10 s in 0.4 s.
  zk::test::FastClock fast_{25};
  struct Online final : zk::platform::Connectivity {
    bool isConnected() override { return true; }
  } online_;
  zk::test::ScopedConnectivity onlineInstalled_{online_};
  zk::test::RecordingEvents events_;
  zk::test::TempDir out_;
  CDownLoadImpl facade_;
};

// The file is republished while two workers fetch its six segments: with
// the same size under another ETag (the requests' If-Range tells), or with
// another size from a server that names no version (the answers' size
// tells).
TEST_F(ChangedFile, AFileRepublishedDuringTheDownloadIsFetchedAfreshInItsNewForm) {
  const struct {
    const char* name;
    int64_t newSize;
    const char* etag; // before, and "\"v2\"" after; empty: none
  } cases[] = {{"same size, another ETag", 6 * kMiB + 5, "\"v1\""}, {"another size, no ETag", 4 * kMiB + 9, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = zk::test::randomBytes(6 * kMiB + 5, 1);
    const std::string after = zk::test::randomBytes(static_cast<size_t>(c.newSize), 2);
    FaultPlan plan;
    plan.etag = c.etag;
    plan.bytesPerSecond = 4 * kMiB;
    FaultServer server(before, plan);
    const std::string path = out_.file(std::string("f-") + std::to_string(c.newSize));

    int result = 0;
    std::string why;
    std::thread download([&] { result = facade_.SuperDownloadFile(server.url(), path, 2, &why); });
    ASSERT_TRUE(zk::test::eventually([&] { return server.bodyBytesSent() > kMiB; }));
    server.setBody(after);
    if (!plan.etag.empty()) plan.etag = "\"v2\"";
    server.setPlan(plan);
    download.join();

    EXPECT_EQ(result, CDownLoadImpl::kComplete) << why;
    EXPECT_EQ(zk::test::md5OfFile(path), zk::test::md5Of(after));
    // With a version, the later requests named it, and the server answered
    // with all of its new file.
    bool wholeAnswer = false;
    for (const auto& request : server.requestLog()) {
      wholeAnswer = wholeAnswer || (request.ifRange == "\"v1\"" && request.status == 200);
    }
    EXPECT_EQ(wholeAnswer, !plan.etag.empty());
    EXPECT_LE(server.requests(), 40);
  }
}

// Every target a redirect leads to expires quickly: the given address is
// asked afresh a few times, then the download ends as stalled instead of
// renewing for ever.
TEST_F(ChangedFile, AnExpiredRedirectTargetIsRenewedAFewTimesOnly) {
  const std::string body = zk::test::randomBytes(12 * kMiB, 3);
  FaultPlan plan;
  plan.signedRedirect = true;
  plan.redirectLifetimeMs = 300;
  plan.bytesPerSecond = 200000;
  FaultServer server(body, plan);
  std::string why;
  EXPECT_EQ(facade_.SuperDownloadFile(server.url("/signed"), out_.file("f"), CDownLoadImpl::kWorkers, &why),
            CDownLoadImpl::kStalled);
  int given = 0, refused = 0;
  for (const auto& request : server.requestLog()) {
    given += request.path == "/signed" ? 1 : 0;
    refused += request.status == 403 ? 1 : 0;
  }
  // The first probe and three renewals.
  EXPECT_EQ(given, 1 + PlanReview::kMaxRenewals);
  EXPECT_GE(refused, 4);
  EXPECT_NE(why.find("403"), std::string::npos) << why;
}

// Without ranges a download cannot resume: a cut one leaves no task file,
// and the next run plans afresh and fetches the file on one connection.
TEST_F(ChangedFile, WithoutRangesACutDownloadLeavesNothingToResume) {
  const std::string body = zk::test::randomBytes(4 * kMiB + 3, 4);
  FaultPlan plan;
  plan.ignoreRange = true;
  plan.acceptRangesHeader = false;
  plan.bytesPerSecond = 2 * kMiB;
  FaultServer server(body, plan);
  const std::string path = out_.file("f");
  const auto cut = zk::test::runDownload(server.url(), path, 10, std::chrono::milliseconds(700));
  EXPECT_FALSE(cut.complete);
  EXPECT_GT(cut.info.downloadedSize, static_cast<int64_t>(cut.tasks));
  EXPECT_FALSE(zk::platform::fileExists(path + ".xml"));

  server.resetCounters();
  plan.bytesPerSecond = 0;
  server.setPlan(plan);
  EXPECT_EQ(facade_.SuperDownloadFile(server.url(), path), CDownLoadImpl::kComplete);
  EXPECT_EQ(zk::test::md5OfFile(path), zk::test::md5Of(body));
}

// On loopback every connection's first answer fills socket buffers before
// it is refused; the file itself goes once, not once per segment (64 MiB
// used to cost some 2 GiB).
TEST_F(ChangedFile, WithoutRangesTheFileIsSentAboutOnce) {
  const std::string body = zk::test::randomBytes(64 * kMiB, 5);
  FaultPlan plan;
  plan.ignoreRange = true;
  plan.acceptRangesHeader = false;
  FaultServer server(body, plan);
  EXPECT_EQ(facade_.SuperDownloadFile(server.url(), out_.file("f")), CDownLoadImpl::kComplete);
  EXPECT_EQ(zk::test::md5OfFile(out_.file("f")), zk::test::md5Of(body));
  EXPECT_LE(server.bodyBytesSent(), 2 * static_cast<int64_t>(body.size()));
  EXPECT_LE(server.getRequests(), 12);
}

// What the probe and If-Range are told is checked against what the server
// does: a HEAD that says 0 bytes of a file that has them, and a server that
// answers every If-Range with all of the file under the version asked for.
TEST_F(ChangedFile, ServersThatMisreportTheirFileAreCheckedAndTheDownloadGoesOn) {
  const std::string body = zk::test::randomBytes(3 * kMiB + 11, 6);
  const struct {
    const char* name;
    FaultPlan plan;
    int maxWholeAnswers; // 200s the server sent
  } cases[] = {
      {"HEAD says 0 bytes",
       [] {
         FaultPlan plan;
         plan.headContentLength = 0;
         return plan;
       }(),
       0},
      {"If-Range always answered whole",
       [] {
         FaultPlan plan;
         plan.etag = "\"v1\"";
         plan.ifRangeAlwaysWhole = true;
         return plan;
       }(),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server(body, c.plan);
    const std::string path = out_.file(std::string("f") + std::to_string(c.maxWholeAnswers));
    std::string why;
    EXPECT_EQ(facade_.SuperDownloadFile(server.url(), path, CDownLoadImpl::kWorkers, &why), CDownLoadImpl::kComplete)
        << why;
    EXPECT_EQ(zk::test::md5OfFile(path), zk::test::md5Of(body));
    int whole = 0;
    for (const auto& request : server.requestLog()) whole += request.method == "GET" && request.status == 200 ? 1 : 0;
    EXPECT_LE(whole, c.maxWholeAnswers);
    EXPECT_LE(server.requests(), 16);
  }
}

} // namespace
} // namespace zk::engine
