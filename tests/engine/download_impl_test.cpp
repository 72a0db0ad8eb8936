/*
 * Drives whole downloads through the facade against a local server that can slow, stall or cut its
 * answers, and judges them by return value, posted events, progress calls and what reaches the
 * disk. The fixture runs the engine's clock fifty times faster. Recorded events add up over the
 * downloads of one test, so a check on their number also shows when a run posted nothing. The last
 * test needs no server and feeds the speed figures by hand.
 */
#include "engine/download_impl.h"

#include <algorithm>
#include <easylogging++.h>
#include <gtest/gtest.h>

#include "download_run.h"
#include "engine/download_speed.h"
#include "engine/downloader.h"
#include "platform/connectivity.h"
#include "recording_sinks.h"
#include "support/fault_server.h"
#include "support/scoped_seam.h"
#include "support/std_regex.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

using zk::test::FaultPlan;
using zk::test::FaultServer;

// Members are built in this order and destroyed in reverse, so the facade comes last and goes
// first, while the clock, the recorders and the folder it works with still stand.
class FacadeTest : public ::testing::Test {
protected:
  // 3000 ms and 30000 ms pass in 60 ms and 600 ms; attempts time out after 200 ms.
  zk::test::FastClock fast{50};
  zk::test::RecordingEvents events;
  zk::test::RecordingProgress progress;
  zk::test::TempDir out;
  CDownLoadImpl facade;
};

TEST_F(FacadeTest, CompleteDownloadReportsProgressAndSpeedEvents) {
  const std::string body = zk::test::randomBytes(5 * 1048576 + 17, 1);
  FaultPlan slow;
  slow.bytesPerSecond = 40 * 1048576;
  FaultServer server(body, slow);
  ASSERT_EQ(facade.SuperDownloadFile(server.url(), out.file("setup.exe")), 1);
  EXPECT_EQ(zk::test::md5OfFile(out.file("setup.exe")), zk::test::md5Of(body));

  const auto recorded = events.events();
  // A completed download posts its events in a fixed order: average rate, request count, lowest
  // rate, highest rate. The size is asserted because the lines below index into the list.
  ASSERT_EQ(recorded.size(), 4u);
  const std::regex speed(R"(\d+\.\d MB/s)");
  EXPECT_EQ(recorded[0].category, "DownloaderInfo00");
  EXPECT_EQ(recorded[0].action, "DownloadRate");
  EXPECT_TRUE(std::regex_match(recorded[0].label, speed)) << recorded[0].label;
  // The requests the download made: one per run of segments, and more where
  // idle workers took part of a slow rest at the end (on this clock every
  // connection looks slow).
  const auto requestLog = server.requestLog();
  const auto gets = std::count_if(requestLog.begin(), requestLog.end(),
                                  [](const zk::test::RequestRecord& request) { return request.method == "GET"; });
  EXPECT_GE(gets, 5);
  EXPECT_EQ(recorded[1], (zk::test::RecordedEvent{"DownloaderInfo", "TotalRequestTimes", std::to_string(gets)}));
  EXPECT_EQ(recorded[2].action, "DownloadRateMin");
  EXPECT_EQ(recorded[3].action, "DownloadRateMax");
  EXPECT_TRUE(std::regex_match(recorded[2].label, speed)) << recorded[2].label;
  EXPECT_TRUE(std::regex_match(recorded[3].label, speed)) << recorded[3].label;

  // back() on an empty list is undefined, hence the assertion. The first number of a call may stay
  // level but must not fall; the second is the file size.
  ASSERT_FALSE(progress.calls.empty());
  for (size_t i = 1; i < progress.calls.size(); ++i) EXPECT_GE(progress.calls[i].first, progress.calls[i - 1].first);
  EXPECT_EQ(progress.calls.back().second, static_cast<int64_t>(body.size()));

  // Run again: the file is complete already, so no request and no statistics.
  server.resetCounters();
  EXPECT_EQ(facade.SuperDownloadFile(server.url(), out.file("setup.exe")), 1);
  EXPECT_EQ(events.events().size(), 4u);
  EXPECT_EQ(server.getRequests(), 0);
}

TEST_F(FacadeTest, StallPostsOneEventThenGivesUp) {
  FaultPlan stall;
  stall.stallAfterBytes = 0;
  FaultServer server(zk::test::randomBytes(2 * 1048576, 2), stall);
  EXPECT_EQ(facade.SuperDownloadFile(server.url(), out.file("f")), CDownLoadImpl::kStalled);
  // Comparing the whole list shows that the stall event came once and that a download given up
  // posts no rates and no request count.
  EXPECT_EQ(events.events(), (std::vector<zk::test::RecordedEvent>{{"DownloaderInfo00", "NoDownloadSpeed", ""}}));
  // The task file keeps the state for a later run.
  EXPECT_GT(zk::test::fileSize(out.file("f.xml")), 0);
}

TEST_F(FacadeTest, ContentDeliveryAddressWithTooManyRequestsGivesUp) {
  // Every answer is cut after 20000 bytes, so each segment needs many requests.
  FaultPlan cut;
  // Fetching 2097157 bytes in pieces of 20000 takes at least 105 answers, far above the limit of
  // six that applies here.
  cut.cutAfterBytes = 20000;
  FaultServer server(zk::test::randomBytes(2 * 1048576 + 5, 3), cut);
  // These settings hold for the whole process, so file output is switched off again after the run;
  // otherwise later tests would log into this test's folder.
  el::Loggers::reconfigureAllLoggers(el::ConfigurationType::ToFile, "true");
  el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Filename, out.file("log.txt"));
  EXPECT_EQ(facade.SuperDownloadFile(server.url("/cdn/f.exe"), out.file("a")), CDownLoadImpl::kTooManyRequests);
  el::Loggers::reconfigureAllLoggers(el::ConfigurationType::ToFile, "false");
  // The body plans into two segments, which gives the 2 in the logged limit.
  EXPECT_TRUE(std::regex_search(zk::test::readFile(out.file("log.txt")), std::regex(R"( ---cdn fail:(\d+) > 3 \* 2)")));

  // The same server under an address without the marker keeps going to the end.
  server.setPlan([] {
    FaultPlan plan;
    // At 200000 bytes an answer the body still needs at least 11 requests, so the run finishes
    // because of its address and not because it stays below six.
    plan.cutAfterBytes = 200000;
    return plan;
  }());
  EXPECT_EQ(facade.SuperDownloadFile(server.url("/files/f.exe"), out.file("b")), 1);
  // Index 1 is the request count of a completed run; it is found there because the run that gave
  // up posted no events.
  EXPECT_GT(std::stoi(events.events().at(1).label), 6);
}

TEST_F(FacadeTest, NoNetworkAndFailedStartAreReported) {
  FaultServer server(zk::test::randomBytes(1048576, 4));
  struct Offline final : zk::platform::Connectivity {
    bool isConnected() override { return false; }
  } offline;
  {
    // The replacement ends with this block, so the downloads below see the network again.
    const zk::test::ScopedConnectivity offlineInstalled(offline);
    EXPECT_EQ(facade.SuperDownloadFile(server.url(), out.file("f")), CDownLoadImpl::kNoNetwork);
  }

  EXPECT_EQ(facade.SuperDownloadFile("http://127.0.0.1:1/f.exe", out.file("g")), CDownLoadImpl::kFailed);
  // A target that cannot be opened is no failure of the server's.
  EXPECT_EQ(facade.SuperDownloadFile(server.url(), out.file("no/such/folder/f")), CDownLoadImpl::kDiskWriteFailed);
  EXPECT_TRUE(events.events().empty());
}

TEST(DownloadSpeed, FiguresAndFormats) {
  DownloadInfo info;
  info.downloadedSize = 1572000;
  info.downloadTime = 1000;
  EXPECT_EQ(averageSpeedText(info), "1.5 MB/s");
  info.downloadTime = 0;
  // No elapsed time gives a rate of zero instead of a division by zero.
  EXPECT_EQ(averageSpeedText(info), "0.0 MB/s");
  info.downloadedSize = 300LL * 1048576;
  info.downloadTime = 2000;
  EXPECT_EQ(averageSpeedText(info), "150.0 MB/s");

  DownloadSpeedRange never;
  // An interval of no length is left out, so both ends keep their starting values: a very high
  // lowest and a zero highest.
  never.addInterval(1048576, 0);
  EXPECT_EQ(formatSpeed(never.lowest()), "102400.0 MB/s");
  EXPECT_EQ(formatSpeed(never.highest()), "0.0 MB/s");

  DownloadSpeedRange range;
  // The three intervals run at 1, 6 and 0.25 MB/s; the last is printed as 0.2.
  range.addInterval(1048576, 1000);
  range.addInterval(3 * 1048576, 500);
  range.addInterval(1048576, 4000);
  EXPECT_EQ(formatSpeed(range.lowest()), "0.2 MB/s");
  EXPECT_EQ(formatSpeed(range.highest()), "6.0 MB/s");

  EXPECT_TRUE(CDownLoadImpl::isContentDeliveryAddress("http://dl.zendrik.example/a.exe"));
  EXPECT_TRUE(CDownLoadImpl::isContentDeliveryAddress("http://x.example/cdn/a.exe"));
  // The markers are matched by case, so the same letters in capitals do not count.
  EXPECT_FALSE(CDownLoadImpl::isContentDeliveryAddress("http://CDN.example/DL.exe"));
}

} // namespace

} // namespace zk::engine
