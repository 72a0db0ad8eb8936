// The web-log client against the stand-in services: the requests it sends,
// identity, address file, geolocation, retries and the GET itself.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "platform/registry_store.h"
#include "report/web_log.h"
#include "report_fixture.h"
#include "support/test_files.h"

namespace {

using zk::platform::RegistryResult;
using zk::platform::RegistryStore;
using zk::report::WebLog;
using zk::test::ReportServicesTest;

constexpr const char* kIdentityKey = "SOFTWARE\\GuidGuid13";
constexpr const char* kAddressFile = "/downloads/service/softwarelog.txt";

// Gives "<missing>" for any result but ok, so a value that is absent can be told from one that is
// stored empty.
std::string stored(const char* name) {
  std::string value;
  return RegistryStore::localMachine().readValue(kIdentityKey, name, value) == RegistryResult::ok ? value : "<missing>";
}

using WebLogTest = ReportServicesTest;

TEST_F(WebLogTest, RequestsAreBuiltAsTheServiceReadsThem) {
  // Long enough to be sent gzip-compressed; the client must decode it.
  std::string configuration = "<?xml version=\"1.0\"?>\n<Downloader>\n";
  // Fifty lines of about 60 bytes bring the text to roughly 3000 bytes.
  for (int i = 0; i < 50; ++i)
    configuration += "  <Install_url>http://www.zendrik.example/i" + std::to_string(i) + "</Install_url>\n";
  configuration += "  <Software_id>301</Software_id>\n</Downloader>\n";
  services_.reply("/QueryDownloader", configuration);

  WebLog client(probe_);
  const char* reply = nullptr;
  ASSERT_EQ(client.QueryDownloader(&reply, 46, 1033, 102), 0);
  EXPECT_EQ(std::string(reply), configuration);
  const char* guid = nullptr;
  const char* userId = nullptr;
  ASSERT_EQ(client.InitUser(&guid, &userId), 0);
  // The id is handed out at registration and not known beforehand, so the expected requests are
  // built around the one that came back.
  const std::string id = userId;
  ASSERT_FALSE(id.empty());
  // Numbers are filled with zeros to eight characters and the sign counts as one of them: 10201
  // becomes 00010201 and -1 becomes -0000001. Texts are percent-encoded, as the @ shows.
  EXPECT_EQ(client.AddUserLog(10201, -1, "done", 46, 1033, 102, "5.0", "me@zendrik.example", 0, 3), 0);
  EXPECT_EQ(client.ReportLog(46, "me@zendrik.example", "a b/c", "u1"), 0);
  EXPECT_EQ(client.QueryTools(&reply, 46, 1033), 0);
  EXPECT_STREQ(reply, "<Tools></Tools>");

  const std::vector<std::string> expected = {
      "/QueryDownloader?LanguageId=00001033&SoftWareID=00000046&SiteID=00000102",
      "/AddUserLog?USER_ID=" + id +
          "&OP_ID=00010201&SoftWareID=00000046&RegEmail=me%40zendrik.example&UseTime=&Location=Switzerland"
          "&City=Zurich&OutIP=127.0.0.1&LanguageId=00001033&Result=-0000001&ResultData=done&SiteID=00000102"
          "&CurVersion=5.0&ActivityID=00000000&VersionID=00000003",
      "/ReportLog?USER_ID=" + id +
          "&SoftWareID=00000046&Email=me%40zendrik.example&OutIP=127.0.0.1"
          "&Content=a+b%2Fc&UploadID=u1",
      "/QueryTools?LanguageId=00001033&SoftWareID=00000046",
  };
  std::vector<std::string> sent;
  // The method and headers are checked on every request, including those of the identification
  // that are left out of the list below.
  for (const auto& request : services_.records()) {
    EXPECT_EQ(request.method, "GET");
    for (const char* line : {"Accept: */*\n", "Accept-Language: zh-cn\n", "Accept-Encoding: gzip, deflate\n",
                             "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR "
                             "1.1.4322)\n",
                             "Pragma: no-cache\n"}) {
      // Each line is searched with its line break, so a header with more text behind the expected
      // value does not pass.
      EXPECT_NE(request.headers.find(line), std::string::npos) << request.target << " lacks " << line;
    }
    const std::string path = request.path();
    // Address file, geolocation and registration belong to InitUser and have a test of their own;
    // the other targets must match in number and order.
    if (path != kAddressFile && path != "/csv" && path != "/AddUserInfo") sent.push_back(request.target);
  }
  EXPECT_EQ(sent, expected);
}

TEST_F(WebLogTest, FirstRunRegistersAndStoresTheIdentityThenLaterRunsFindIt) {
  {
    WebLog client(probe_);
    const char* guid = nullptr;
    const char* userId = nullptr;
    ASSERT_EQ(client.InitUser(&guid, &userId), 0);
    // With nothing stored, the GUID is taken from the probe and then kept in the registry for
    // later runs.
    EXPECT_EQ(std::string(guid), probe_.guid);
    EXPECT_FALSE(std::string(userId).empty());
    EXPECT_EQ(stored("guid"), probe_.guid);
    EXPECT_EQ(stored("user_id"), userId);
  }
  // No stored GUID: no QueryUser. The texts are percent-encoded and reach
  // the service intact.
  const auto first = services_.records();
  // Exactly three requests in this order: the address file decides where the registration goes,
  // and the geolocation supplies its Location, City and OutIP.
  ASSERT_EQ(first.size(), 3u) << ::testing::PrintToString(recordedPaths());
  EXPECT_EQ(first[0].path(), kAddressFile);
  EXPECT_EQ(first[1].path(), "/csv");
  EXPECT_EQ(first[2].target, "/AddUserInfo?guid=" + probe_.guid +
                                 "&IP=192.0.2.15&ComputerName=build+host+7"
                                 "&SystemVersion=Debian+GNU%2FLinux+12+%28bookworm%29+x64"
                                 "&Location=Switzerland&City=Zurich&OutIP=127.0.0.1");
  EXPECT_EQ(first[2].parameter("ComputerName"), "build host 7");

  const std::string userId = stored("user_id");
  // If the later run asked the probe again, this value would turn up in its result and its
  // request.
  probe_.guid = "00000000-0000-4000-8000-000000000000"; // must not be used
  WebLog later(probe_);
  const char* guid = nullptr;
  const char* found = nullptr;
  ASSERT_EQ(later.InitUser(&guid, &found), 0);
  EXPECT_EQ(std::string(guid), stored("guid"));
  EXPECT_EQ(std::string(found), userId);
  const auto second = services_.records();
  // Three more than before, as the record goes on: address file, geolocation and QueryUser. No
  // second registration follows, because the service knows the GUID.
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(second[5].target, "/QueryUser?guid=" + stored("guid"));
}

// A stored GUID that the service does not know is kept and registered again; only the user id is
// replaced.
TEST_F(WebLogTest, StoredGuidUnknownToTheServiceIsRegisteredAgain) {
  const std::string guid = "11111111-2222-4333-8444-555555555555";
  ASSERT_EQ(RegistryStore::localMachine().writeValue(kIdentityKey, "guid", guid), RegistryResult::ok);
  // A recognisable old value, so that the check below can see it overwritten.
  ASSERT_EQ(RegistryStore::localMachine().writeValue(kIdentityKey, "user_id", "old"), RegistryResult::ok);

  WebLog client(probe_);
  const char* outGuid = nullptr;
  const char* outUser = nullptr;
  ASSERT_EQ(client.InitUser(&outGuid, &outUser), 0);
  EXPECT_EQ(std::string(outGuid), guid);
  // QueryUser is asked first because a GUID is stored, and only its negative answer leads to
  // AddUserInfo.
  EXPECT_EQ(recordedPaths(), (std::vector<std::string>{kAddressFile, "/csv", "/QueryUser", "/AddUserInfo"}));
  EXPECT_EQ(services_.requestsTo("/AddUserInfo").at(0).parameter("guid"), guid);
  EXPECT_NE(stored("user_id"), "old");
  EXPECT_EQ(stored("user_id"), outUser);
  EXPECT_EQ(stored("guid"), guid);
}

TEST_F(WebLogTest, UnreachableServiceLeavesTheIdentityEmpty) {
  ASSERT_EQ(RegistryStore::localMachine().writeValue(kIdentityKey, "guid", probe_.guid), RegistryResult::ok);
  ASSERT_EQ(RegistryStore::localMachine().writeValue(kIdentityKey, "user_id", "10000042"), RegistryResult::ok);
  // Without a count the fault lasts, so every retry meets it too.
  services_.fail("/QueryUser", "cut");

  WebLog client(probe_);
  // Both pointers start at a text of their own, to show that the call sets them to empty strings
  // and does not leave them alone.
  const char* guid = "untouched";
  const char* userId = "untouched";
  // Still 0 although no identity came out of it, so a caller has to look at the texts and not only
  // at the result.
  ASSERT_EQ(client.InitUser(&guid, &userId), 0);
  EXPECT_STREQ(guid, "");
  EXPECT_STREQ(userId, "");
  // Three attempts and then no registration: a service that gives no answer is not taken for one
  // that does not know the GUID, and the stored identity is not replaced.
  EXPECT_EQ(services_.requestsTo("/QueryUser").size(), 3u);
  EXPECT_TRUE(services_.requestsTo("/AddUserInfo").empty());
  // Called by itself, the query reports the failure as -2, which InitUser does not pass on.
  EXPECT_EQ(client.QueryUser(), -2);
  EXPECT_EQ(client.guid(), "");

  // Nothing reachable at all and nothing stored: no identity, -1.
  ::setenv("ZK_REGISTRY_DIR", dir_.file("empty-registry").c_str(), 1);
  ::setenv("ZK_WEBLOG_URL", zk::test::unreachableUrl().c_str(), 1);
  ::setenv("ZK_SERVICE_ADDRESS_URL", zk::test::unreachableUrl(kAddressFile).c_str(), 1);
  ::setenv("ZK_GEOLOCATION_URL", zk::test::unreachableUrl("/csv").c_str(), 1);
  WebLog offline(probe_);
  // Here no GUID is stored, so a registration is needed, and its failure does show in the result.
  EXPECT_EQ(offline.InitUser(&guid, &userId), -1);
  EXPECT_EQ(offline.userId(), "");
}

TEST_F(WebLogTest, AddressFileSetsTheBaseAddress) {
  // Reaches the same server and port under another spelling. The requests still arrive, while the
  // text of the base address tells which of the two is in use.
  const std::string other = "http://localhost:" + std::to_string(services_.port());
  const struct {
    const char* address; // served text; null: the address file fails
    std::string base;
  } cases[] = {
      {nullptr, services_.url()},           // unreachable: stays as it was (the default)
      {"", services_.url()},                // empty: the default
      {"LINE\n", other},                    // a line break at the end is not part of it
      {nullptr, other},                     // unreachable: stays
      {"no address here", services_.url()}, // without "http": the default
      {"LINE", other},
      {"HTTP://LOCALHOST:1", services_.url()},
  };
  // One client runs through all rows, so their order matters: where the file fails, the expected
  // address is the one left by the row before. The second failing row keeps what "LINE\n" had set.
  WebLog client(probe_);
  for (const auto& c : cases) {
    services_.reset();
    std::string address = c.address != nullptr ? c.address : "";
    // The port is known only at run time, so the table writes LINE for the address. rfind from
    // position 0 matches only at the start; "LINE\n" keeps its line break behind the address.
    if (address.rfind("LINE", 0) == 0) address.replace(0, 4, other);
    if (c.address == nullptr) {
      services_.fail(kAddressFile, "status500");
    } else {
      services_.reply(kAddressFile, address);
    }
    // The reset does not clear the record, so the requests of this round are those from this index
    // on.
    const size_t before = services_.records().size();
    const char* guid = nullptr;
    const char* userId = nullptr;
    // The result is not checked, as only the address and the requests matter here.
    client.InitUser(&guid, &userId);
    EXPECT_EQ(client.webLogBaseUrl(), c.base) << (c.address ? c.address : "(fails)");
    const auto records = services_.records();
    const size_t fetches = std::count_if(records.begin() + before, records.end(),
                                         [](const auto& request) { return request.path() == kAddressFile; });
    // A failing file is tried three times. An empty or useless text is an answer all the same and
    // is fetched once.
    EXPECT_EQ(fetches, c.address == nullptr ? 3u : 1u);
    // The identity requests went to the base address that was set.
    EXPECT_NE(records.back().path(), kAddressFile);
  }
}

// Five outcomes differ here: a full answer is taken, a short one gives -1 at once, one without
// success is repeated up to five times, and an empty or broken-off one gives 0 after a single
// fetch. Whatever is not a full success leaves the old values standing.
TEST_F(WebLogTest, GeolocationNeedsSuccessAndAllItsFields) {
  // Fourteen fields: the country is the second, the city the sixth and the outside address the
  // last.
  const std::string japan = "success,Japan,JP,13,Tokyo,Chiyoda,100-0001,35.6,139.7,Asia/Tokyo,ISP,Org,AS2,198.51.100.7";
  const struct {
    // Sets up the answers for the second call only.
    std::function<void()> serve;
    int result;
    size_t fetches;
    const char* location; // after the call; the first call gave Switzerland, Zurich, 127.0.0.1
    const char* city;
    const char* outIp;
  } cases[] = {
      {[&] { services_.reply("/csv", japan); }, 0, 1, "Japan", "Chiyoda", "198.51.100.7"},
      {[&] { services_.reply("/csv", "success,Japan,JP,13,Tokyo"); }, -1, 1, "Switzerland", "Zurich", "127.0.0.1"},
      {[&] { services_.fail("/csv", "nosuccess"); }, -1, 5, "Switzerland", "Zurich", "127.0.0.1"},
      {[&] {
         services_.reply("/csv", japan);
         services_.fail("/csv", "nosuccess", 2);
       },
       0, 3, "Japan", "Chiyoda", "198.51.100.7"},
      {[&] { services_.fail("/csv", "empty"); }, 0, 1, "Switzerland", "Zurich", "127.0.0.1"},
      {[&] { services_.fail("/csv", "cut"); }, 0, 1, "Switzerland", "Zurich", "127.0.0.1"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    services_.reset();
    WebLog client(probe_);
    // Gives each new client known values first, so that a failed second call can be seen to keep
    // them.
    ASSERT_EQ(client.QueryLocation(), 0);
    // Must follow the first query, or that one would meet the fault.
    c.serve();
    const size_t before = services_.requestsTo("/csv").size();
    EXPECT_EQ(client.QueryLocation(), c.result) << "case " << i;
    EXPECT_EQ(services_.requestsTo("/csv").size() - before, c.fetches) << "case " << i;
    // The short answer does name Japan, so seeing Switzerland here shows that nothing is taken
    // over before all fields are there.
    EXPECT_EQ(client.location(), c.location) << "case " << i;
    EXPECT_EQ(client.city(), c.city) << "case " << i;
    EXPECT_EQ(client.outIp(), c.outIp) << "case " << i;
  }
}

// The three queries are tried up to three times, while AddUserLog, ReportLog and AddUserInfo go
// out once. An empty body is a good answer for QueryTools but a failure for AddUserLog and
// AddUserInfo.
TEST_F(WebLogTest, RetriesAndRefusals) {
  const char* guid = nullptr;
  const char* userId = nullptr;
  const char* reply = nullptr;
  const struct {
    const char* path;
    const char* mode;
    // How many requests fail before the service answers again; -1 means all of them. With 2 the
    // third attempt succeeds, which makes three requests and result 0.
    int times;
    // Takes the client as a parameter because each case makes its own.
    std::function<int(WebLog&)> call;
    int result;
    size_t requests;
  } cases[] = {
      {"/QueryDownloader", "status500", -1, [&](WebLog& c) { return c.QueryDownloader(&reply, 46, 1033, 102); }, -1, 3},
      {"/QueryDownloader", "cut", 2, [&](WebLog& c) { return c.QueryDownloader(&reply, 46, 1033, 102); }, 0, 3},
      {"/QueryTools", "status500", 1, [&](WebLog& c) { return c.QueryTools(&reply, 46, 1033); }, 0, 2},
      {"/QueryTools", "empty", -1, [&](WebLog& c) { return c.QueryTools(&reply, 46, 1033); }, 0, 1},
      {"/QueryUser", "status500", 2, [&](WebLog& c) { return c.QueryUser(); }, 0, 3},
      {"/AddUserLog", "status500", -1, [&](WebLog& c) { return c.AddUserLog(7, 1, "", 46, 1033, 102, "", "", 0, 0); },
       -1, 1},
      {"/AddUserLog", "empty", -1, [&](WebLog& c) { return c.AddUserLog(7, 1, "", 46, 1033, 102, "", "", 0, 0); }, -1,
       1},
      {"/ReportLog", "cut", -1, [&](WebLog& c) { return c.ReportLog(46, "", "x", ""); }, -1, 1},
      {"/AddUserInfo", "empty", -1, [&](WebLog& c) { return c.AddUserInfo(); }, -1, 1},
  };
  {
    // Leaves a GUID in the registry, which the QueryUser calls of the cases below depend on.
    WebLog registered(probe_);
    ASSERT_EQ(registered.InitUser(&guid, &userId), 0);
  }
  for (const auto& c : cases) {
    services_.reset();
    services_.reply("/QueryUser", "10000001"); // the stored GUID is known
    WebLog client(probe_);
    // AddUserLog refuses to run without an identity, so the client gets one first. The two
    // identity calls are left out because they are themselves what is measured.
    if (std::string(c.path) != "/QueryUser" && std::string(c.path) != "/AddUserInfo") {
      ASSERT_EQ(client.QueryUser(), 0);
    }
    // Set only after the preparation, and the count is taken after it, so the figures cover the
    // tested call alone.
    services_.fail(c.path, c.mode, c.times);
    const size_t before = services_.requestsTo(c.path).size();
    EXPECT_EQ(c.call(client), c.result) << c.path << " " << c.mode;
    EXPECT_EQ(services_.requestsTo(c.path).size() - before, c.requests) << c.path << " " << c.mode;
  }

  // Refused before any request.
  services_.reset();
  services_.reply("/QueryUser", "10000001");
  const size_t before = services_.records().size();
  // The stored GUID does not help this client, since it has not been loaded by QueryUser or
  // InitUser yet.
  WebLog fresh(probe_); // no identity yet
  reply = "untouched";
  EXPECT_EQ(fresh.AddUserLog(10201, 1, "", 46, 1033, 102, "", "", 0, 0), -1) << "empty guid";
  WebLog known(probe_);
  ASSERT_EQ(known.QueryUser(), 0);
  const size_t afterQuery = services_.records().size();
  // From here on each call has one number set to 0 and the rest in order, so the refusal can only
  // come from that number.
  EXPECT_EQ(known.AddUserLog(0, 1, "", 46, 1033, 102, "", "", 0, 0), -1);
  EXPECT_EQ(known.AddUserLog(10201, 1, "", 0, 1033, 102, "", "", 0, 0), -1);
  EXPECT_EQ(known.QueryTools(&reply, 0, 1033), -1);
  EXPECT_EQ(known.QueryTools(&reply, 46, 0), -1);
  EXPECT_EQ(known.QueryDownloader(&reply, 0, 1033, 102), -1);
  EXPECT_EQ(known.QueryDownloader(&reply, 46, 0, 102), -1);
  EXPECT_EQ(known.QueryDownloader(&reply, 46, 1033, 0), -1);
  EXPECT_EQ(known.ReportLog(0, "", "x", ""), -1);
  // A refused query does not touch the caller's pointer.
  EXPECT_STREQ(reply, "untouched");
  // The one request is the QueryUser of the second client, so the AddUserLog without an identity
  // sent nothing.
  EXPECT_EQ(afterQuery - before, 1u);
  EXPECT_EQ(services_.records().size(), afterQuery);
}

TEST_F(WebLogTest, UseTimeIsSetByTheClosingLineAndSentFromThenOn) {
  // The start lies 4096 ms before the 32-bit count wraps to 0, so the first advance crosses it.
  // The elapsed time comes out right only if the subtraction is unsigned.
  zk::test::ManualClock clock(0xFFFFF000u); // the tick count wraps on the way
  // Installed before the client is made, so that its start time is taken from this clock.
  const zk::test::ScopedClock clockInstalled(clock);
  WebLog client(probe_);
  const char* guid = nullptr;
  const char* userId = nullptr;
  ASSERT_EQ(client.InitUser(&guid, &userId), 0);
  // Reads the latest request, so it may be called only after an AddUserLog that was really sent.
  const auto useTimeSent = [&] { return services_.requestsTo("/AddUserLog").back().parameter("UseTime"); };

  clock.advance(65'999);
  ASSERT_EQ(client.AddUserLog(10201, 1, "", 46, 1033, 102, "", "", 0, 0), 0);
  // Operation 10201 does not set the time, so the field is there but empty.
  EXPECT_EQ(useTimeSent(), "");
  // The closing line sets it even when it is refused itself.
  EXPECT_EQ(client.AddUserLog(10202, 1, "", 0, 1033, 102, "", "", 0, 0), -1);
  // 65999 ms are cut down to 65 whole seconds, not rounded up to 66.
  EXPECT_EQ(client.useTime(), 65u);
  clock.advance(30'000);
  ASSERT_EQ(client.AddUserLog(10203, 1, "", 46, 1033, 102, "", "", 0, 0), 0);
  EXPECT_EQ(useTimeSent(), "65");
  ASSERT_EQ(client.AddUserLog(10202, 1, "", 46, 1033, 102, "", "", 0, 0), 0);
  // The closing line sets the time before its own request is built, so it already carries 95999 ms
  // as 95.
  EXPECT_EQ(useTimeSent(), "95");
  // Four calls but three requests: the one refused for its zero set the time without sending
  // anything.
  EXPECT_EQ(services_.requestsTo("/AddUserLog").size(), 3u);
}

TEST_F(WebLogTest, GetTakesTheWholeBodyOfA200AndNothingElse) {
  // 307200 bytes are meant to be more than arrives in one piece, so the parts have to be joined
  // without loss.
  const std::string random = zk::test::randomBytes(300 * 1024, 7);
  std::string body;
  // Maps each byte to a printable character from '!' to 'z': 255 % 90 is 75, and 33 + 75 gives
  // 'l'. The cast to unsigned matters, as a negative char would give a negative remainder and land
  // below '!'.
  for (const char c : random) body += static_cast<char>('!' + static_cast<unsigned char>(c) % 90);
  services_.reply("/QueryTools", body);
  WebLog client(probe_);
  // The text already there must stay in front: HttpGet appends to the string and does not replace
  // it.
  std::string reply = "kept:";
  ASSERT_EQ(client.HttpGet(services_.url("/QueryTools"), reply), 0);
  // Compared inside EXPECT_TRUE so that a difference reports the size and does not print both long
  // texts.
  EXPECT_TRUE(reply == "kept:" + body) << "reply of " << reply.size() << " bytes differs";

  services_.fail("/broken", "cut");
  services_.fail("/QueryTools", "status500");
  // An unknown page, a body that breaks off, an error status and no connection at all are treated
  // alike.
  for (const std::string& failure : {services_.url("/no-such-page"), services_.url("/broken"),
                                     services_.url("/QueryTools"), zk::test::unreachableUrl("/x")}) {
    reply = "kept";
    EXPECT_EQ(client.HttpGet(failure, reply), -1) << failure;
    // For the broken-off body this means that the part already received is thrown away and not
    // left in the reply.
    EXPECT_EQ(reply, "kept") << failure;
  }
}

} // namespace
