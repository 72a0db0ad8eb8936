// The analytics sender: order of the hits, the 200 ms lock, what happens
// without a version or a client, and shutdown.
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <utility>

#include "report/event_sink.h"
#include "report/user_log.h"
#include "report/web_log.h"
#include "report_fixture.h"
#include "support/std_regex.h"

namespace {

using zk::report::CUserLog;
using zk::report::IWebLog;
using zk::report::WebLog;
using zk::test::RecordedRequest;
using zk::test::ReportServicesTest;

// A real client whose identification waits until the test lets it go.
class GatedClient final : public IWebLog {
public:
  explicit GatedClient(zk::platform::SystemProbe& probe) : client_(probe) {}
  // Fulfilled when identification begins. A test that waits for it knows that what it posts next
  // falls into the identification.
  std::promise<void> entered;
  // Identification stays blocked until the test fulfils this one, so a test that forgets it would
  // leave the sender waiting.
  std::promise<void> gate;

  int AddUserLog(int a, int b, const char* c, int d, int e, int f, const char* g, const char* h, int i,
                 int j) override {
    return client_.AddUserLog(a, b, c, d, e, f, g, h, i, j);
  }
  int InitUser(const char** guid, const char** userId) override {
    // A promise can be fulfilled, and its future fetched, only once; a second pass without this
    // flag would throw. Later calls go straight through.
    if (!gateUsed_) {
      gateUsed_ = true;
      // Must come before the wait: the test opens the gate only after it has seen this, so the
      // other order would lock both sides.
      entered.set_value();
      gate.get_future().wait();
    }
    return client_.InitUser(guid, userId);
  }
  int QueryTools(const char** r, int s, int l) override { return client_.QueryTools(r, s, l); }
  int QueryDownloader(const char** r, int s, int l, int i) override { return client_.QueryDownloader(r, s, l, i); }
  int ReportLog(int s, const char* e, const char* c, const char* u) override { return client_.ReportLog(s, e, c, u); }
  int SendEvent(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                const char* g) override {
    return client_.SendEvent(a, b, c, d, e, f, g);
  }

private:
  WebLog client_;
  bool gateUsed_ = false;
};

// Outlasts a single test, so the tests that check it set it to 0 first.
std::atomic<int> releases{0};
void countRelease(IWebLog*) { ++releases; }

// Lists the actions of the hits in order of arrival and passes over the other requests, such as
// the registration.
std::vector<std::string> actionsOf(const std::vector<RecordedRequest>& requests) {
  std::vector<std::string> actions;
  for (const auto& request : requests) {
    if (request.path() != "/collect") continue;
    // The 4 steps over "&ea=" itself. From "&ea=Country&el=Switzerland" this leaves "Country". It
    // relies on el following ea directly, and the action stays encoded.
    const auto start = request.body.find("&ea=") + 4;
    actions.push_back(request.body.substr(start, request.body.find("&el=") - start));
  }
  return actions;
}

class UserLogTest : public ReportServicesTest {
protected:
  // Waits until at least count hits have arrived and returns false if they do not. Identification
  // requests do not count towards it.
  bool hitsArrived(size_t count) {
    return services_.waitFor([&](const auto& records) { return actionsOf(records).size() >= count; });
  }
  // Every wait of the sender runs ten times faster.
  zk::platform::SteadyClock clock_{10};
  // Declared after clock_, so the clock exists before it is installed and is destroyed only after
  // this guard.
  zk::test::ScopedClock clockInstalled_{clock_};
};

// The expected order is events posted during identification, then the sender's own
// launchDownloader001, then whatever is posted later.
TEST_F(UserLogTest, EventsPostedDuringIdentificationGoFirst) {
  GatedClient client(probe_);
  releases = 0;
  CUserLog log(&client, countRelease, "1.0.0");
  log.setSiteInfo(102, "Zendrik Lumivo");
  // From here on the sender is known to be inside InitUser; without this wait the two events might
  // be posted before it began.
  client.entered.get_future().wait();
  log.postEvent("DownloaderInfo00", "Country", "Switzerland");
  // A null label is allowed and is sent like an empty one.
  log.postEvent("DownloaderInfo", "ClickBrowse", nullptr);
  client.gate.set_value();
  // Two posted events and the launch event. ClickHide may be posted only after all three arrived,
  // or its place in the order would be left to chance.
  ASSERT_TRUE(hitsArrived(3));
  log.postEvent("DownloaderInfo", "ClickHide", "");
  ASSERT_TRUE(hitsArrived(4));
  // Ends the sender before the release count is read and before the client goes out of scope.
  ASSERT_TRUE(log.shutdown(60000));
  EXPECT_EQ(releases.load(), 1);

  const auto records = services_.records();
  EXPECT_EQ(actionsOf(records),
            (std::vector<std::string>{"Country", "ClickBrowse", "launchDownloader001", "ClickHide"}));
  const auto hits = services_.requestsTo("/collect");
  // Site 102 leads to the third domain in cd3; the process object's test further down uses 101 and
  // gets the first.
  EXPECT_NE(hits[0].body.find("&ec=DownloaderInfo00&ea=Country&el=Switzerland&an=Downloader&av=1.0.0"
                              "&cd1=1.0.0&cd2=-1&cd3=third.zendrik.example&cd4=Zendrik+Lumivo"),
            std::string::npos)
      << hits[0].body;
  EXPECT_NE(hits[1].body.find("&ec=DownloaderInfo&ea=ClickBrowse&el=&an="), std::string::npos) << hits[1].body;
  EXPECT_NE(hits[2].body.find("&ec=DownloaderInfo00&ea=launchDownloader001&el=&an="), std::string::npos);
  EXPECT_NE(hits[0].body.find("v=1&tid=UA-12345-6&cid="), std::string::npos);
  // Identification ran before the first hit.
  EXPECT_LT(std::find_if(records.begin(), records.end(), [](const auto& r) { return r.path() == "/AddUserInfo"; }),
            std::find_if(records.begin(), records.end(), [](const auto& r) { return r.path() == "/collect"; }));
}

TEST_F(UserLogTest, EventIsDroppedWhenTheLockIsHeldTooLong) {
  WebLog client(probe_);
  CUserLog log(&client, nullptr, "1.0.0");
  // The launch event must be through before the lock is taken, so that it takes no part in the
  // contest for it.
  ASSERT_TRUE(hitsArrived(1)); // launchDownloader001
  {
    const std::lock_guard held(zk::report::userLogMutex());
    // The lock is held by this very thread, so a postEvent that waited without limit would never
    // return. It gives up and loses the event instead.
    log.postEvent("DownloaderInfo", "Dropped", ""); // returns although the lock stays held
  }
  log.postEvent("DownloaderInfo", "Marker", "");
  // Hits go out in order, so once Marker has arrived, Dropped can no longer be on its way.
  ASSERT_TRUE(hitsArrived(2));
  ASSERT_TRUE(log.shutdown(60000));
  EXPECT_EQ(actionsOf(services_.records()), (std::vector<std::string>{"launchDownloader001", "Marker"}));
}

TEST_F(UserLogTest, WithoutVersionOrClientTheQueueDrainsAndNothingIsSent) {
  WebLog client(probe_);
  releases = 0;
  {
    // The client is there, but without a version its hits are held back. It still counts as used
    // and has to be released once.
    CUserLog noVersion(&client, countRelease, "");
    noVersion.postEvent("DownloaderInfo", "ClickHide", "");
    // True means that the queued event was cleared within the time, although nothing was sent for
    // it.
    ASSERT_TRUE(noVersion.shutdown(60000));
  }
  {
    // With a null client there is nothing to hand to the release function, so the count stays at
    // 1.
    CUserLog noClient(nullptr, countRelease, "1.0.0");
    noClient.postEvent("DownloaderInfo", "ClickHide", "");
    ASSERT_TRUE(noClient.shutdown(60000));
  }
  EXPECT_EQ(releases.load(), 1) << "only a client is released";
  EXPECT_TRUE(services_.requestsTo("/collect").empty());
  EXPECT_FALSE(services_.requestsTo("/AddUserInfo").empty()) << "identification still ran";
}

TEST_F(UserLogTest, ProcessObjectIsTheEventSink) {
  // The process object is made once and shut down for good (ctest runs each
  // test in a process of its own; a repeated run in one process cannot).
  static bool used = false;
  // exchange returns the old value and sets the flag in one step, so the first pass goes on and a
  // repeat is skipped.
  if (std::exchange(used, true)) GTEST_SKIP() << "the process object was already shut down";
  CUserLog& log = CUserLog::instance();
  EXPECT_EQ(&zk::report::eventSink(), &log);
  log.setSiteInfo(101, "Zendrik Lumivo");
  zk::report::eventSink().postEvent("DownloaderInfo00", "ClickInstall001", "");
  ASSERT_TRUE(hitsArrived(2));
  EXPECT_TRUE(CUserLog::shutdownInstance(60000));
  // After the shutdown the sink is another object, so late events no longer reach the log. Only
  // the address of log is used here.
  EXPECT_NE(&zk::report::eventSink(), &log);
  const auto hits = services_.requestsTo("/collect");
  EXPECT_NE(hits.back().body.find("&cd1=" + zk::report::installerVersion() +
                                  "&cd2=-1&cd3=first.zendrik.example&cd4=Zendrik+Lumivo"),
            std::string::npos)
      << hits.back().body;
  EXPECT_TRUE(std::regex_match(zk::report::installerVersion(), std::regex(R"(\d+\.\d+\.\d+)")));
}

} // namespace
