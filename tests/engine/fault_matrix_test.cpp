// The engine alone (CDownloader) and the download facade (SuperDownloadFile)
// against a misbehaving server, case by case. Every run ends in a
// byte-identical file or in the result the case documents; no run ends in a
// wrong file counted complete, and a run that ends short leaves a task file
// from which a run against the healed server completes the right file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "download_run.h"
#include "engine/download_impl.h"
#include "platform/connectivity.h"
#include "recording_sinks.h"
#include "support/fault_server.h"
#include "support/scoped_seam.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

using zk::test::FaultPlan;
using Framing = zk::test::FaultPlan::Framing;
using zk::test::FaultServer;

// The facade's 30 s stall limit passes in 1.2 s, an attempt's 10 s in 0.4 s.
constexpr double kClockSpeed = 25;
constexpr int64_t kMiB = 1048576;

int realMs(int clockMs) { return static_cast<int>(clockMs / kClockSpeed); }

enum class EngineEnd { Complete, Incomplete, NoSize };

const char* describe(EngineEnd end) {
  switch (end) {
  case EngineEnd::Complete: return "complete";
  case EngineEnd::Incomplete: return "incomplete";
  case EngineEnd::NoSize: return "no size";
  }
  return "?";
}

struct MatrixCase {
  const char* name;
  FaultPlan plan;
  EngineEnd engine;
  int facade;
  const char* path = "/file";
  // The first run meets the old content under the plan; then the file is
  // republished with another size and served without faults, and the
  // expectations hold for the second run.
  bool republish = false;
  // Evidence that the fault happened: a Range the engine asked for, and a
  // least number of GET requests.
  const char* requiredRange = nullptr;
  int minGets = 0;
  // The required range may be missing where the end of the download shared
  // the first segment's rest: an idle worker asked for it from within the
  // segment, before the fault came.
  bool orRestShared = false;
};

// A request for the first segment's rest from within it: "bytes=a-b" with
// 0 < a < 1 MiB and b at or past its last byte.
bool sharesFirstSegmentsRest(const std::string& range) {
  long long first = 0, last = 0;
  if (std::sscanf(range.c_str(), "bytes=%lld-%lld", &first, &last) != 2) return false;
  return first > 0 && first < kMiB && last >= kMiB - 1;
}

std::vector<MatrixCase> matrix() {
  std::vector<MatrixCase> cases;
  auto add = [&](const char* name, EngineEnd engine, int facade, auto change) {
    MatrixCase c{name, FaultPlan{}, engine, facade};
    change(c);
    cases.push_back(c);
  };
  add("connection cut at random offsets", EngineEnd::Complete, CDownLoadImpl::kComplete, [](MatrixCase& c) {
    // Every cut falls within the first half MiB, so the first answer of each
    // of the three segments is cut whatever order the requests arrive in. A
    // cut longer than a 1 MiB segment spares the answer it is drawn for, and
    // which answer that is depends on the order.
    c.plan.cutAfterRandomMax = kMiB / 2;
    c.plan.cutSeed = 7;
    c.minGets = 6;
  });
  add("cut one byte before a segment's end", EngineEnd::Complete, CDownLoadImpl::kComplete, [](MatrixCase& c) {
    c.plan.cutAtFileOffset = kMiB - 1;
    c.plan.cutOnce = true;
    c.requiredRange = "bytes=1048575-1048575";
    // Unless idle workers took the segment's rest before the cut (on a slow
    // machine, such as under a sanitizer).
    c.orRestShared = true;
  });
  add("stall for good", EngineEnd::Incomplete, CDownLoadImpl::kStalled,
      [](MatrixCase& c) { c.plan.stallAtFileOffset = kMiB + 300000; });
  add("stall for 5 s, then go on", EngineEnd::Complete, CDownLoadImpl::kComplete, [](MatrixCase& c) {
    c.plan.stallAfterBytes = 200000;
    c.plan.stallMs = realMs(5000);
  });
  add("range ignored (200 with the whole file)", EngineEnd::Complete, CDownLoadImpl::kComplete,
      [](MatrixCase& c) { c.plan.ignoreRange = true; });
  add("206 with a Content-Range 4096 bytes off", EngineEnd::Incomplete, CDownLoadImpl::kStalled,
      [](MatrixCase& c) { c.plan.wrongContentRange = true; });
  add("size changed between runs (republished)", EngineEnd::Complete, CDownLoadImpl::kComplete, [](MatrixCase& c) {
    c.plan.stallAtFileOffset = kMiB + 300000;
    c.republish = true;
  });
  add("HEAD announces fewer bytes than GET serves", EngineEnd::Incomplete, CDownLoadImpl::kSizesDisagree,
      [](MatrixCase& c) { c.plan.headContentLength = 3 * kMiB + 1000; });
  add("HEAD announces a size no disk holds (2^50 bytes)", EngineEnd::NoSize, CDownLoadImpl::kFailed,
      [](MatrixCase& c) { c.plan.headContentLength = int64_t{1} << 50; });
  add("404 and 500 on some segments, then 206", EngineEnd::Complete, CDownLoadImpl::kComplete, [](MatrixCase& c) {
    c.plan.statusForRanges = {{kMiB, 404, 2}, {2 * kMiB, 500, 3}};
    c.minGets = 8;
  });
  add("404 for good on one segment", EngineEnd::Incomplete, CDownLoadImpl::kStalled, [](MatrixCase& c) {
    c.plan.statusForRanges = {{kMiB, 404, -1}};
  });
  add("redirect loop", EngineEnd::NoSize, CDownLoadImpl::kFailed, [](MatrixCase& c) {
    c.plan.redirectLoop = true;
    c.path = "/loop-a";
  });
  add("relative redirect", EngineEnd::Complete, CDownLoadImpl::kComplete, [](MatrixCase& c) {
    c.plan.relativeRedirect = true;
    c.path = "/moved";
  });
  add("slow link, 2 MiB/s per connection", EngineEnd::Complete, CDownLoadImpl::kComplete, [](MatrixCase& c) {
    c.plan.bytesPerSecond = 2 * kMiB;
    c.minGets = 5; // 1 MiB does not pass in one 10 s attempt
  });
  add("3 KB of headers before the size", EngineEnd::Complete, CDownLoadImpl::kComplete,
      [](MatrixCase& c) { c.plan.headerPadding = 3000; });
  // A busy mirror answers 200 with an error page whose length it does not
  // know: sent in chunks, or ended by closing the connection.
  add("error page in chunks, twice on the first and on a later segment", EngineEnd::Complete, CDownLoadImpl::kComplete,
      [](MatrixCase& c) {
        c.plan.statusForRanges = {{0, 200, 2, Framing::chunked}, {kMiB, 200, 2, Framing::chunked}};
        c.minGets = 7;
      });
  add("error page ended by closing, twice on the first and on a later segment", EngineEnd::Complete,
      CDownLoadImpl::kComplete, [](MatrixCase& c) {
        c.plan.statusForRanges = {{0, 200, 2, Framing::close}, {2 * kMiB, 200, 2, Framing::close}};
        c.minGets = 7;
      });
  add("error page in chunks for good on the first segment", EngineEnd::Incomplete, CDownLoadImpl::kStalled,
      [](MatrixCase& c) {
        c.plan.statusForRanges = {{0, 200, -1, Framing::chunked}};
      });
  add("error page ended by closing for good on a later segment", EngineEnd::Incomplete, CDownLoadImpl::kStalled,
      [](MatrixCase& c) {
        c.plan.statusForRanges = {{kMiB, 200, -1, Framing::close}};
      });
  add("gzip-coded answers nobody asked for", EngineEnd::Incomplete, CDownLoadImpl::kStalled,
      [](MatrixCase& c) { c.plan.gzipBodies = true; });
  return cases;
}

// The case's name as ctest shows it: letters and digits, words joined by '_'.
std::string caseId(const MatrixCase& c) {
  std::string id;
  for (const char* p = c.name; *p != '\0'; ++p) {
    const bool word = std::isalnum(static_cast<unsigned char>(*p)) != 0;
    if (word) {
      id += *p;
    } else if (!id.empty() && id.back() != '_') {
      id += '_';
    }
  }
  while (!id.empty() && id.back() == '_') {
    id.pop_back();
  }
  return id;
}

class FaultMatrix : public ::testing::TestWithParam<MatrixCase> {
protected:
  // What one run left behind, for the checks common to both runs.
  struct Ending {
    bool counted = false; // engine: every task finished; facade: result 1
    std::string path;
  };

  // The evidence of the fault and the rule that holds for every run.
  void expectCommon(const MatrixCase& c, const FaultServer& server, const Ending& ending,
                    const std::string& expectedMd5) {
    if (ending.counted) {
      EXPECT_EQ(zk::test::md5OfFile(ending.path), expectedMd5) << "a wrong file counted complete";
    }
    int gets = 0;
    bool asked = c.requiredRange == nullptr;
    for (const auto& request : server.requestLog()) {
      gets += request.method == "GET" ? 1 : 0;
      asked = asked || request.range == c.requiredRange || (c.orRestShared && sharesFirstSegmentsRest(request.range));
    }
    EXPECT_TRUE(asked) << "never asked for " << c.requiredRange;
    EXPECT_GE(gets, c.minGets);
  }

  struct Online final : zk::platform::Connectivity {
    bool isConnected() override { return true; }
  } online_;
  zk::test::ScopedConnectivity onlineInstalled_{online_};
  zk::test::FastClock fast_{kClockSpeed};
  zk::test::RecordingEvents events_;
  const std::string body_ = zk::test::randomBytes(3 * kMiB + kMiB / 2 + 17, 11);
  const std::string republished_ = zk::test::randomBytes(2 * kMiB + 3, 12);
};

TEST_P(FaultMatrix, EndsInTheRightFileOrItsResult) {
  const MatrixCase& c = GetParam();
  const std::string& finalBody = c.republish ? republished_ : body_;
  const std::string expectedMd5 = zk::test::md5Of(finalBody);
  zk::test::TempDir out;

  {
    SCOPED_TRACE("engine alone");
    FaultServer server(body_, c.plan);
    const std::string path = out.file("engine.bin");
    // A run that cannot complete is stopped after a while, as its owner would.
    const bool heldUp = c.engine != EngineEnd::Complete || c.republish;
    auto outcome = zk::test::runDownload(server.url(c.path), path, 10,
                                         heldUp ? std::chrono::milliseconds(1500) : std::chrono::seconds(60));
    if (c.republish) {
      EXPECT_FALSE(outcome.complete) << "the first run should have been held up";
      server.setBody(republished_);
      server.setPlan({});
      outcome = zk::test::runDownload(server.url(c.path), path);
      EXPECT_EQ(outcome.contentLength, static_cast<int64_t>(republished_.size()));
    }
    const EngineEnd seen = outcome.init == EC_GET_CONTENT_LENGTH_FAIL ? EngineEnd::NoSize
                           : outcome.complete                         ? EngineEnd::Complete
                                                                      : EngineEnd::Incomplete;
    EXPECT_STREQ(describe(seen), describe(c.engine));
    if (seen == EngineEnd::Incomplete) {
      EXPECT_LE(outcome.info.downloadedSize, outcome.contentLength);
    }
    EXPECT_EQ(outcome.exitedWorkers, outcome.workers);
    expectCommon(c, server, {outcome.complete, path}, expectedMd5);
    if (seen == EngineEnd::Incomplete) {
      SCOPED_TRACE("healed server");
      server.setPlan({});
      const auto healed = zk::test::runDownload(server.url(c.path), path);
      EXPECT_TRUE(healed.complete);
      expectCommon(c, server, {true, path}, expectedMd5);
    }
  }
  {
    SCOPED_TRACE("facade");
    FaultServer server(body_, c.plan);
    const std::string path = out.file("facade.bin");
    CDownLoadImpl facade;
    int result = facade.SuperDownloadFile(server.url(c.path), path);
    if (c.republish) {
      EXPECT_EQ(result, CDownLoadImpl::kStalled) << "the first run should have been held up";
      server.setBody(republished_);
      server.setPlan({});
      result = facade.SuperDownloadFile(server.url(c.path), path);
    }
    EXPECT_EQ(result, c.facade);
    expectCommon(c, server, {result == CDownLoadImpl::kComplete, path}, expectedMd5);
    if (c.engine == EngineEnd::Incomplete) {
      SCOPED_TRACE("healed server");
      server.setPlan({});
      EXPECT_EQ(facade.SuperDownloadFile(server.url(c.path), path), CDownLoadImpl::kComplete);
      expectCommon(c, server, {true, path}, expectedMd5);
    }
  }
}

// A failure names its case rather than printing the case's bytes.
void PrintTo(const MatrixCase& c, std::ostream* out) { *out << caseId(c); }

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrix, ::testing::ValuesIn(matrix()),
                         [](const ::testing::TestParamInfo<MatrixCase>& param) { return caseId(param.param); });

} // namespace

} // namespace zk::engine
