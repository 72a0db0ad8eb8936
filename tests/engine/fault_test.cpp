// The engine against a server that misbehaves: every case ends in a
// byte-identical file or in an incomplete download, never in a wrong file
// counted complete.
#include <gtest/gtest.h>

#include "download_run.h"
#include "support/fault_server.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::test::FaultPlan;

// NoSize is a run whose size probe failed, so downloadInit never succeeded. Incomplete got its
// size and its tasks but did not finish within the time limit.
enum class Expect { Complete, Incomplete, NoSize };

struct FaultCase {
  const char* name;
  FaultPlan plan;
  Expect expect;
  const char* path = "/file";
  const char* requiredRange = nullptr; // a Range the engine must have asked for
};

std::vector<FaultCase> faultCases() {
  std::vector<FaultCase> cases;
  auto add = [&](const char* name, Expect expect, auto change) {
    // The initializer fills only the first three members. path and requiredRange keep their
    // defaults unless change sets them.
    FaultCase c{name, FaultPlan{}, expect};
    change(c);
    cases.push_back(c);
  };
  // Each answer moves a segment on by at most 300000 bytes, so a segment of 1048576 bytes takes
  // four: three full ones and the last 148576 bytes.
  add("cut after 300000 bytes of every answer", Expect::Complete, [](FaultCase& c) { c.plan.cutAfterBytes = 300000; });
  add("cut one byte before a segment's end", Expect::Complete, [](FaultCase& c) {
    // The first segment covers bytes 0 to 1048575, so only its last byte is missing. The retry
    // must ask for that byte alone, which is why the range starts and ends at the same offset.
    c.plan.cutAtFileOffset = 1048575;
    c.plan.cutOnce = true;
    c.requiredRange = "bytes=1048575-1048575";
  });
  add("stall for good", Expect::Incomplete, [](FaultCase& c) { c.plan.stallAfterBytes = 100000; });
  add("stall, then go on", Expect::Complete, [](FaultCase& c) {
    c.plan.stallAfterBytes = 200000;
    // 300 ms is shorter than the 0.5 s an attempt lasts on the fast clock, so the stalled answer
    // can go on within the same attempt.
    c.plan.stallMs = 300;
    c.plan.stallOnce = true;
  });
  add("range ignored", Expect::Complete, [](FaultCase& c) { c.plan.ignoreRange = true; });
  add("Content-Range off by 4096", Expect::Incomplete, [](FaultCase& c) { c.plan.wrongContentRange = true; });
  add("404 and 500 on some segments", Expect::Complete, [](FaultCase& c) {
    c.plan.statusForRanges = {{1048576, 404, 2}, {2097152, 500, 3}};
  });
  add("redirect loop", Expect::NoSize, [](FaultCase& c) {
    c.plan.redirectLoop = true;
    c.path = "/loop-a";
  });
  add("relative redirect", Expect::Complete, [](FaultCase& c) {
    c.plan.relativeRedirect = true;
    c.path = "/moved";
  });
  // An attempt of 0.5 s brings about half a MiB at this rate, so a 1 MiB segment has to be carried
  // on over several attempts.
  add("slow link", Expect::Complete, [](FaultCase& c) { c.plan.bytesPerSecond = 1048576; });
  return cases;
}

TEST(EngineFaults, EndInTheRightFileOrIncomplete) {
  zk::test::FastClock fast(20); // an attempt's 10 s limit passes in 0.5 s
  const std::string body = zk::test::randomBytes(3670016, 11);
  const std::string expectedMd5 = zk::test::md5Of(body);
  for (const FaultCase& c : faultCases()) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case keeps a task file left by one case from being resumed by the
    // next.
    zk::test::TempDir out;
    zk::test::FaultServer server(body, c.plan);
    const auto limit = c.expect == Expect::Incomplete ? std::chrono::seconds(3) : std::chrono::seconds(60);
    const auto outcome = zk::test::runDownload(server.url(c.path), out.file("f"), 10, limit);
    switch (c.expect) {
    case Expect::NoSize:
      EXPECT_EQ(outcome.init, EC_GET_CONTENT_LENGTH_FAIL);
      EXPECT_EQ(outcome.tasks, 0u);
      break;
    case Expect::Complete:
      EXPECT_EQ(outcome.init, EC_SUCCESS);
      EXPECT_TRUE(outcome.complete);
      EXPECT_EQ(zk::test::md5OfFile(out.file("f")), expectedMd5);
      break;
    case Expect::Incomplete:
      EXPECT_EQ(outcome.init, EC_SUCCESS);
      EXPECT_FALSE(outcome.complete);
      // A finished download of this body reports contentLength + 1 bytes, so an unfinished one may
      // reach contentLength at most.
      EXPECT_LT(outcome.info.downloadedSize, outcome.contentLength + 1);
      break;
    }
    // Whatever happened, no file is counted complete unless it is right.
    if (outcome.complete) {
      EXPECT_EQ(zk::test::md5OfFile(out.file("f")), expectedMd5);
    }
    EXPECT_EQ(outcome.exitedWorkers, outcome.workers);
    // The null check has to come first, because comparing a string with a null pointer is
    // undefined.
    if (c.requiredRange != nullptr) {
      bool asked = false;
      for (const auto& request : server.requestLog()) asked = asked || request.range == c.requiredRange;
      EXPECT_TRUE(asked);
    }
  }
}

TEST(EngineFaults, RepublishedFileIsDownloadedAfresh) {
  zk::test::TempDir out;
  const std::string first = zk::test::randomBytes(3 * 1048576 + 5, 1);
  zk::test::FaultPlan stall;
  stall.stallAfterBytes = 50000;
  zk::test::FastClock fast(20);
  zk::test::FaultServer server(first, stall);
  // The run is stopped after 300 ms, before a stalled attempt reaches its 0.5 s limit, and leaves
  // a task file planned for 3145733 bytes. The next run finds 2097155 bytes instead, so that table
  // must not be resumed.
  EXPECT_FALSE(zk::test::runDownload(server.url(), out.file("f"), 10, std::chrono::milliseconds(300)).complete);

  // The file is replaced by a smaller one: the old bytes must not survive.
  const std::string second = zk::test::randomBytes(2 * 1048576 + 3, 2);
  server.setBody(second);
  server.setPlan({});
  const auto outcome = zk::test::runDownload(server.url(), out.file("f"));
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.contentLength, static_cast<int64_t>(second.size()));
  EXPECT_EQ(zk::test::md5OfFile(out.file("f")), zk::test::md5Of(second));
}

} // namespace
