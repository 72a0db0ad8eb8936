// The transfer loop runs the transfers of many waiting threads at once; each
// thread must get back its own answer and its own result, and a transfer that
// stalls or cannot connect must not hold up the others.
#include <gtest/gtest.h>

#include <chrono>
#include <curl/curl.h>
#include <string>
#include <thread>
#include <vector>

#include "engine/curl_transfer_loop.h"
#include "net/easy.h"
#include "support/fault_server.h"
#include "support/silent_service.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

size_t appendBody(char* data, size_t size, size_t nmemb, void* context) {
  static_cast<std::string*>(context)->append(data, size * nmemb);
  return size * nmemb;
}

struct Fetch {
  std::string url;
  std::string range;
  CURLcode result = CURLE_OK;
  std::string body{};
};

void perform(CurlTransferLoop& loop, Fetch& fetch) {
  zk::net::Easy easy;
  easy.set(CURLOPT_URL, fetch.url.c_str());
  easy.set(CURLOPT_RANGE, fetch.range.c_str());
  easy.set(CURLOPT_NOSIGNAL, 1L);
  easy.set(CURLOPT_TIMEOUT_MS, 2000L);
  easy.set(CURLOPT_WRITEFUNCTION, appendBody);
  easy.set(CURLOPT_WRITEDATA, &fetch.body);
  ASSERT_EQ(easy.failure(), CURLE_OK);
  fetch.result = loop.perform(easy);
}

TEST(CurlTransferLoop, EachWaitingThreadGetsItsOwnAnswer) {
  constexpr int64_t kPart = 512 * 1024;
  constexpr int kGoodFetches = 8;
  const std::string content = zk::test::randomBytes(kGoodFetches * kPart + kPart, 7);
  zk::test::FaultPlan plan;
  // Only the last range reaches this byte; its server side then stalls for good.
  plan.stallAtFileOffset = kGoodFetches * kPart + 1000;
  plan.bytesPerSecond = 8 * 1024 * 1024; // keeps the transfers running side by side
  zk::test::FaultServer server(content, plan);
  const int closedPort = zk::test::freeLoopbackPort();

  std::vector<Fetch> fetches;
  for (int64_t i = 0; i <= kGoodFetches; ++i) {
    fetches.push_back({server.url(), std::to_string(i * kPart) + "-" + std::to_string((i + 1) * kPart - 1)});
  }
  fetches.push_back({"http://127.0.0.1:" + std::to_string(closedPort) + "/file", "0-99"});

  CurlTransferLoop loop;
  ASSERT_TRUE(loop.usable());
  std::vector<std::thread> threads;
  for (Fetch& fetch : fetches) threads.emplace_back([&loop, &fetch] { perform(loop, fetch); });
  for (std::thread& thread : threads) thread.join();

  for (int i = 0; i < kGoodFetches; ++i) {
    SCOPED_TRACE(fetches[i].range);
    EXPECT_EQ(fetches[i].result, CURLE_OK);
    EXPECT_TRUE(fetches[i].body == content.substr(i * kPart, kPart)) << fetches[i].body.size() << " bytes";
  }
  const Fetch& stalled = fetches[kGoodFetches];
  EXPECT_EQ(stalled.result, CURLE_OPERATION_TIMEDOUT);
  EXPECT_TRUE(stalled.body == content.substr(kGoodFetches * kPart, stalled.body.size()));
  EXPECT_LE(stalled.body.size(), 1000u);
  EXPECT_EQ(fetches.back().result, CURLE_COULDNT_CONNECT);
  EXPECT_EQ(fetches.back().body, "");
}

// A handle that refused one of its options is answered with that refusal and
// never reaches the server, which would hold it to its time-out.
TEST(CurlTransferLoop, AHandleThatRefusedAnOptionIsNotRun) {
  zk::test::SilentService server;
  CurlTransferLoop loop;
  ASSERT_TRUE(loop.usable());
  zk::net::Easy easy;
  ASSERT_EQ(easy.set(CURLOPT_URL, (server.url() + "/x").c_str()), CURLE_OK);
  ASSERT_EQ(easy.set(CURLOPT_TIMEOUT_MS, 1000L), CURLE_OK);
  const CURLcode refused = easy.set(CURLOPT_MAXREDIRS, -2L);
  ASSERT_NE(refused, CURLE_OK);
  EXPECT_EQ(loop.perform(easy), refused);
  EXPECT_EQ(server.accepted(), 0u);
}

// The loop's own time limit ends a transfer at its time unless the transfer
// says it goes on; one that goes on is asked again until it says no more.
TEST(CurlTransferLoop, ALimitEndsATransferUnlessItOutlastsIt) {
  const std::string content = zk::test::randomBytes(4 * 1024 * 1024, 8);
  zk::test::FaultPlan plan;
  plan.bytesPerSecond = 1024 * 1024; // four seconds for the whole body
  zk::test::FaultServer server(content, plan);
  CurlTransferLoop loop;
  ASSERT_TRUE(loop.usable());

  const struct {
    const char* name;
    int goesOnFor; // times outlasts says yes
    size_t least;  // bytes received at least
    size_t most;
  } cases[] = {
      {"ends at its limit", 0, 100 * 1024, 900 * 1024},
      {"goes on a while", 4, 1200 * 1024, 3 * 1024 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    zk::net::Easy easy;
    easy.set(CURLOPT_URL, server.url().c_str());
    easy.set(CURLOPT_NOSIGNAL, 1L);
    easy.set(CURLOPT_WRITEFUNCTION, appendBody);
    easy.set(CURLOPT_WRITEDATA, &body);
    ASSERT_EQ(easy.failure(), CURLE_OK);
    int asked = 0;
    const CURLcode result =
        loop.perform(easy, {std::chrono::milliseconds(400), [&asked, &c] { return asked++ < c.goesOnFor; }});
    EXPECT_EQ(result, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(asked, c.goesOnFor + 1);
    EXPECT_GE(body.size(), c.least);
    EXPECT_LE(body.size(), c.most);
    EXPECT_TRUE(body == content.substr(0, body.size()));
  }
}

} // namespace

} // namespace zk::engine
