#include "engine/downloader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "download_run.h"
#include "engine/libcurl_tool.h"
#include "engine/task_file.h"
#include "support/fault_server.h"
#include "support/nginx_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

using zk::test::runDownload;

class EngineDownload : public ::testing::Test {
protected:
  zk::test::TempDir www;
  zk::test::TempDir out;
};

TEST_F(EngineDownload, WholeFilesAroundSegmentBoundariesAreByteIdentical) {
  const int64_t sizes[] = {1, 1048575, 1048576, 1048577, 2097151, 2097152, 3670016, 10 * 1048576 + 12345};
  for (const int64_t size : sizes) {
    zk::test::writeRandomFile(www.file(std::to_string(size)), size, static_cast<uint64_t>(size));
  }
  zk::test::NginxServer nginx(www.path());
  for (const int64_t size : sizes) {
    const std::string name = std::to_string(size);
    const auto outcome = runDownload(nginx.url(name), out.file(name));
    ASSERT_EQ(outcome.init, EC_SUCCESS) << size;
    EXPECT_TRUE(outcome.stoppedByItself) << size;
    EXPECT_TRUE(outcome.complete) << size;
    EXPECT_TRUE(outcome.workStarted) << size;
    EXPECT_EQ(outcome.info.downloadedSize, size + 1) << size;
    // Each task counts one byte more than its share, so a tiny file shows more.
    EXPECT_EQ(outcome.info.progress, size == 1 ? 200.0 : 100.0) << size;
    EXPECT_EQ(zk::test::md5OfFile(out.file(name)), zk::test::md5OfFile(www.file(name))) << size;
    EXPECT_EQ(zk::test::fileSize(out.file(name)), size);
    // Every request brought all it asked for: no segment needed a second one.
    EXPECT_GE(outcome.info.requestTimes, 1) << size;
    EXPECT_LE(outcome.info.requestTimes, static_cast<int32_t>(outcome.tasks)) << size;
    // Every worker left its loop; none waits on its wake event.
    EXPECT_EQ(outcome.exitedWorkers, outcome.workers) << size;

    // The final task file records every segment as finished.
    const auto saved = taskfile::parse(zk::test::readFile(out.file(name) + ".xml"));
    EXPECT_EQ(saved.contentLength, size);
    EXPECT_EQ(saved.tasks.size(), outcome.tasks);
    for (const auto& task : saved.tasks) EXPECT_EQ(task.taskStatus, TASK_FINISHED) << size;
  }
}

TEST_F(EngineDownload, LargeFileOverHttpsIsByteIdentical) {
  const int64_t size = 300LL * 1048576 + 777;
  zk::test::writeRandomFile(www.file("big.bin"), size, 99);
  zk::test::NginxOptions options;
  options.https = true;
  zk::test::NginxServer nginx(www.path(), options);
  const auto outcome = [&] {
    const zk::test::ScopedEnv trust("ZK_CA_BUNDLE", nginx.caBundlePath());
    return runDownload(nginx.url("big.bin"), out.file("big.bin"), 10, std::chrono::minutes(5));
  }();
  ASSERT_EQ(outcome.init, EC_SUCCESS);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.tasks, 300u);
  EXPECT_LE(outcome.info.requestTimes, 300);
  EXPECT_EQ(zk::test::md5OfFile(out.file("big.bin")), zk::test::md5OfFile(www.file("big.bin")));
}

// nginx's counters: "server accepts handled requests" followed by the numbers.
std::pair<long, long> acceptedAndRequests(const std::string& status) {
  const auto numbers = status.substr(status.find("requests") + 8);
  long accepts = 0, handled = 0, requests = 0;
  std::sscanf(numbers.c_str(), "%ld %ld %ld", &accepts, &handled, &requests);
  return {accepts, requests};
}

TEST_F(EngineDownload, AttemptsReuseWarmConnections) {
  zk::test::writeRandomFile(www.file("f.bin"), 40 * 1048576, 6);
  zk::test::NginxOptions options;
  options.extraLocations = "location = /status { stub_status; }\n";
  zk::test::NginxServer nginx(www.path(), options);
  const auto outcome = runDownload(nginx.url("f.bin"), out.file("f.bin"));
  ASSERT_TRUE(outcome.complete);
  EXPECT_LE(outcome.info.requestTimes, 40);
  // Read the counters with a page fetch of its own (it adds one connection).
  // Not with a download: the page grows between the size probe and the
  // GET whenever a counter gains a digit, and the engine refuses an answer
  // of another size.
  std::string status;
  ASSERT_EQ(CLibcurlTool().sendRequest(nginx.url("status"), 0, 4096, false, status), CURLE_OK);
  const auto [accepts, requests] = acceptedAndRequests(status);
  // The segment requests, the size probe and this page: the request count
  // counts every HTTP request. Without reuse each request would need a
  // connection of its own; with it, about one per worker.
  EXPECT_EQ(requests, outcome.info.requestTimes + 2);
  EXPECT_LE(accepts, 16);
}

// A server that speaks HTTP/2 is asked as one that does not: every attempt
// has a connection of its own, one stream at a time, never several streams
// over one connection (few connections lose far more on a lossy link than
// they gain elsewhere). The answers are paced, so that streams sharing a
// connection would overlap by far more than the log's millisecond.
TEST_F(EngineDownload, OverHttp2EachConnectionCarriesOneAttemptAtATime) {
  const int64_t size = 24 * 1048576 + 99;
  zk::test::writeRandomFile(www.file("h2.bin"), size, 31);
  zk::test::NginxOptions options;
  options.https = true;
  options.http2 = true;
  options.extraLocations = "location /paced/ { alias " + www.path() + "/; limit_rate 4m; }\n";
  zk::test::NginxServer nginx(www.path(), options);
  const auto outcome = [&] {
    const zk::test::ScopedEnv trust("ZK_CA_BUNDLE", nginx.caBundlePath());
    return runDownload(nginx.url("paced/h2.bin"), out.file("h2.bin"), 10, std::chrono::minutes(2));
  }();
  ASSERT_TRUE(outcome.complete);
  EXPECT_EQ(zk::test::md5OfFile(out.file("h2.bin")), zk::test::md5OfFile(www.file("h2.bin")));
  std::map<uint64_t, std::vector<std::pair<double, double>>> byConnection; // (start, end) of each answer
  int ranged = 0;
  for (const auto& record : nginx.accessLog()) {
    EXPECT_EQ(record.protocol, "HTTP/2.0") << record.method << " " << record.range;
    if (record.method != "GET") continue;
    ++ranged;
    byConnection[record.connection].emplace_back(record.endSeconds - record.seconds, record.endSeconds);
  }
  EXPECT_EQ(ranged, outcome.info.requestTimes);
  EXPECT_GE(byConnection.size(), 2u); // the workers ran side by side
  for (auto& [connection, answers] : byConnection) {
    std::sort(answers.begin(), answers.end());
    for (size_t i = 1; i < answers.size(); ++i) {
      EXPECT_GE(answers[i].first, answers[i - 1].second - 0.005) << "connection " << connection << ", answer " << i;
    }
  }
}

// Over a link with a round trip a worker asks for runs of several segments
// once it knows what one gives, and idle workers split the runs left at the
// end. Whether a run's answer comes whole or is cut anywhere in its middle,
// every byte lands where it belongs, and each request is counted once.
TEST_F(EngineDownload, RunsOverALinkWithARoundTripAreByteIdenticalAndCountTheirRequests) {
  const std::string body = zk::test::randomBytes(64 * 1048576 + 777, 12);
  const struct {
    const char* what;
    bool cut;
  } cases[] = {{"whole", false}, {"cut", true}};
  for (const auto& c : cases) {
    zk::test::FaultPlan plan;
    plan.answerDelayMs = 80;
    plan.bytesPerSecond = 4 * 1048576;
    if (c.cut) {
      plan.cutAfterRandomMax = 3 * 1048576;
      plan.cutSeed = 5;
    }
    zk::test::FaultServer server(body, plan);
    const auto outcome = runDownload(server.url(), out.file(c.what), 10, std::chrono::minutes(2));
    ASSERT_TRUE(outcome.complete) << c.what;
    EXPECT_EQ(zk::test::md5OfFile(out.file(c.what)), zk::test::md5Of(body)) << c.what;
    EXPECT_EQ(outcome.info.requestTimes, server.getRequests()) << c.what;
    EXPECT_LE(server.maxConcurrentConnections(), 10) << c.what;
    // Runs carried several segments each.
    if (!c.cut) {
      EXPECT_LT(outcome.info.requestTimes, 64) << c.what;
    }
  }
}

// The end of a download: the answer for the last segment stops coming (a
// connection waiting for a lost packet). Idle workers fetch the rest of
// that segment over their own connections, and the stalled request is
// stopped once the rest is in, instead of the download waiting for its
// time-out.
TEST_F(EngineDownload, AnIdleWorkerFetchesTheRestOfAStalledLastSegment) {
  const std::string body = zk::test::randomBytes(4 * 1048576, 21);
  const int64_t stallAt = 3 * 1048576 + 500000;
  zk::test::FaultPlan plan;
  plan.stallAtFileOffset = stallAt; // the first answer with that byte stalls there until the test ends
  plan.stallOnce = true;
  zk::test::FaultServer server(body, plan);
  const auto began = std::chrono::steady_clock::now();
  const auto outcome = runDownload(server.url(), out.file("f"), 10, std::chrono::seconds(30));
  const auto took = std::chrono::steady_clock::now() - began;
  ASSERT_TRUE(outcome.stoppedByItself);
  ASSERT_TRUE(outcome.complete);
  EXPECT_EQ(zk::test::md5OfFile(out.file("f")), zk::test::md5Of(body));
  // Well within the attempt's time-out of 10 s, which a download without
  // the end game waits for.
  EXPECT_LT(took, std::chrono::seconds(5));
  // The last segment took one or two more requests (its rest fetched
  // again, or cut in two and the stalled first part fetched again), each
  // from within it: no byte before it was asked twice.
  std::vector<int64_t> lastStarts;
  int gets = 0;
  for (const auto& request : server.requestLog()) {
    if (request.method != "GET") continue;
    ++gets;
    const int64_t start = std::stoll(request.range.substr(request.range.find('=') + 1));
    if (start >= 3 * SEGMENT_SIZE) lastStarts.push_back(start);
  }
  EXPECT_EQ(outcome.info.requestTimes, gets);
  ASSERT_GE(lastStarts.size(), 2u);
  EXPECT_LE(lastStarts.size(), 3u);
  EXPECT_EQ(gets, 3 + static_cast<int>(lastStarts.size()));
  EXPECT_EQ(lastStarts[0], 3 * SEGMENT_SIZE);
  for (size_t i = 1; i < lastStarts.size(); ++i) EXPECT_GT(lastStarts[i], 3 * SEGMENT_SIZE);
}

TEST_F(EngineDownload, HttpsWithoutTrustedCertificateFails) {
  zk::test::writeRandomFile(www.file("f.bin"), 5000, 1);
  zk::test::NginxOptions options;
  options.https = true;
  zk::test::NginxServer nginx(www.path(), options);
  const auto outcome = runDownload(nginx.url("f.bin"), out.file("f.bin"));
  EXPECT_EQ(outcome.init, EC_GET_CONTENT_LENGTH_FAIL);
  // Nothing was planned, so nothing is recorded.
  EXPECT_FALSE(zk::test::fileSize(out.file("f.bin.xml")) > 0);
}

TEST_F(EngineDownload, AtMostThreadCountTasksRunAtOnce) {
  // 25 segments on a link slow enough that attempts overlap.
  zk::test::FaultPlan plan;
  plan.bytesPerSecond = 8 * 1048576;
  zk::test::FaultServer server(zk::test::randomBytes(25 * 1048576, 3), plan);
  const auto outcome = runDownload(server.url(), out.file("f"), 10);
  EXPECT_TRUE(outcome.complete);
  EXPECT_LE(server.maxConcurrentConnections(), 10);
  EXPECT_GE(server.maxConcurrentConnections(), 2);
  EXPECT_EQ(zk::test::md5OfFile(out.file("f")), zk::test::md5Of(zk::test::randomBytes(25 * 1048576, 3)));
}

TEST_F(EngineDownload, FinishedTableStopsWithoutARequest) {
  const std::string body = zk::test::randomBytes(2 * 1048576 + 10, 5);
  zk::test::FaultServer server(body);
  ASSERT_TRUE(runDownload(server.url(), out.file("f")).complete);
  server.resetCounters();

  const auto again = runDownload(server.url(), out.file("f"));
  EXPECT_TRUE(again.complete);
  EXPECT_FALSE(again.workStarted);
  EXPECT_EQ(server.getRequests(), 0);
  EXPECT_EQ(zk::test::md5OfFile(out.file("f")), zk::test::md5Of(body));
}

TEST_F(EngineDownload, StopWhileAttemptsRunWaitsForThemAndKeepsTheResumeState) {
  zk::test::FastClock fast(20); // attempt time-outs of 10 s pass in 0.5 s
  const std::string body = zk::test::randomBytes(4 * 1048576, 8);
  zk::test::FaultPlan plan;
  plan.stallAfterBytes = 100000; // every answer stalls after 100000 bytes
  zk::test::FaultServer server(body, plan);
  // A worker per segment: no idle worker asks for a stalled rest again.
  const auto outcome = runDownload(server.url(), out.file("f"), 4, std::chrono::milliseconds(300));
  EXPECT_FALSE(outcome.stoppedByItself);
  EXPECT_FALSE(outcome.complete);
  EXPECT_EQ(outcome.exitedWorkers, outcome.workers);
  const auto saved = taskfile::parse(zk::test::readFile(out.file("f.xml")));
  ASSERT_EQ(saved.tasks.size(), 4u);
  for (const auto& task : saved.tasks) {
    EXPECT_NE(task.taskStatus, TASK_FINISHED);
    EXPECT_EQ(task.downloadedPos, task.startPos + 100000);
  }

  // Served in full, the next run resumes each segment where it stopped and
  // asks for none of the bytes before that again. (Idle workers may also
  // take over the rest of a segment that comes slowly, from further on.)
  server.setPlan({});
  server.resetCounters();
  const auto resumed = runDownload(server.url(), out.file("f"));
  EXPECT_TRUE(resumed.complete);
  EXPECT_EQ(zk::test::md5OfFile(out.file("f")), zk::test::md5Of(body));
  std::set<int64_t> resumedSegments;
  for (const auto& request : server.requestLog()) {
    if (request.method != "GET") continue;
    const int64_t start = std::stoll(request.range.substr(request.range.find('=') + 1));
    EXPECT_GE(start % SEGMENT_SIZE, 100000) << request.range;
    if (start % SEGMENT_SIZE == 100000) resumedSegments.insert(start / SEGMENT_SIZE);
  }
  EXPECT_EQ(resumedSegments, (std::set<int64_t>{0, 1, 2, 3}));
}

// A download planned afresh empties the target and removes the old task file
// first, so that a crash before the new plan's first save cannot resume the
// old table over the emptied file.
TEST_F(EngineDownload, PlanningAfreshRemovesTheOldTaskFileBeforeEmptyingTheTarget) {
  const std::string body = zk::test::randomBytes(3 * 1048576, 4);
  zk::test::FaultServer server(body);
  ASSERT_TRUE(runDownload(server.url(), out.file("f")).complete);
  // The file on the server grew: the old table no longer fits it.
  server.setBody(body + "more");
  CDownloader downloader(server.url(), out.file("f"), out.file("f.xml"), 10);
  ASSERT_EQ(downloader.downloadInit(), EC_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(out.file("f.xml")));
  EXPECT_EQ(zk::test::fileSize(out.file("f")), 0);
}

} // namespace

} // namespace zk::engine
