// The test peers themselves: nginx and the fault server answer as the engine
// tests rely on, checked with plain libcurl.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/fault_server.h"
#include "support/nginx_server.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

using zk::test::eventually;

using zk::test::FaultPlan;
using zk::test::FaultServer;
using zk::test::NginxOptions;
using zk::test::NginxServer;
using zk::test::TempDir;

// Members left empty or false set no curl option, so a default object makes a plain GET that hands
// redirects back unfollowed. The designated initializers in the tests must name members in this
// order, so moving one can stop them compiling.
struct FetchOptions {
  std::string range{}; // CURLOPT_RANGE, e.g. "100-199"
  bool head = false;
  bool follow = false;
  std::string caBundle{};
  std::string resolve{}; // CURLOPT_RESOLVE entry, e.g. "localhost:PORT:127.0.0.1"
};

// The defaults stand for a transfer that never ran: fetch returns them untouched when no curl
// handle can be made. A contentLength of -1 is also what curl reports for an unknown length.
struct Fetched {
  CURLcode code = CURLE_FAILED_INIT;
  long status = 0;
  std::string body;
  std::string headers;
  curl_off_t contentLength = -1;
  long redirects = 0;

  // The value of the last answer's header, empty when it has none.
  std::string header(const std::string& name) const {
    // With redirects followed, headers holds the header blocks of the whole chain one after
    // another. Clearing at each status line keeps a Location from an early 302 from being reported
    // for the final 200. Within one answer a repeated header's last value wins.
    std::string found;
    std::size_t start = 0;
    while (start < headers.size()) {
      const std::size_t end = headers.find("\r\n", start);
      const std::string line = headers.substr(start, end - start);
      start = end == std::string::npos ? headers.size() : end + 2;
      if (line.rfind("HTTP/", 0) == 0) found.clear(); // a new answer begins
      // The size check keeps the index below in bounds, and the colon check rejects names that are
      // mere prefixes: "Content" against "Content-Range: ..." finds '-' at index 7.
      if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
          line[name.size()] == ':') {
        found = line.substr(line.find_first_not_of(' ', name.size() + 1));
      }
    }
    return found;
  }
};

// Serves as both the body and the header callback. The data is not null-terminated, so its length
// must be passed on, and returning anything but the full byte count would make curl abort the
// transfer.
std::size_t appendTo(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Each call uses a fresh handle, so no connection or setting carries over from an earlier fetch.
// Failures come back in code instead of being thrown, which lets the tests expect particular curl
// errors.
Fetched fetch(const std::string& url, const FetchOptions& options = {}) {
  Fetched result;
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return result;
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // Bypasses any proxy named in the environment, which would otherwise get between the test and
  // its local server.
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendTo);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, appendTo);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &result.headers);
  if (!options.range.empty()) curl_easy_setopt(handle, CURLOPT_RANGE, options.range.c_str());
  if (options.head) curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  if (options.follow) {
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  }
  if (!options.caBundle.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, options.caBundle.c_str());
  // curl keeps a pointer to this list, not a copy, so it has to live until the transfer is over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> resolve(nullptr, &curl_slist_free_all);
  if (!options.resolve.empty()) {
    resolve.reset(curl_slist_append(nullptr, options.resolve.c_str()));
    curl_easy_setopt(handle, CURLOPT_RESOLVE, resolve.get());
  }
  result.code = curl_easy_perform(handle);
  // These are read even after a failed transfer: an answer cut off midway still has its 206 next
  // to CURLE_PARTIAL_FILE.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &result.contentLength);
  curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &result.redirects);
  return result;
}

// first must not lie beyond the text, or substr throws; a length running past the end is shortened
// silently.
std::string slice(const std::string& text, std::int64_t first, std::int64_t length) {
  return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(length));
}

TEST(SupportFixtureTest, FilesAreDeterministicAndTempDirsCleanUp) {
  // Kept outside the inner scope so that the path is still known once the TempDir has been
  // destroyed and its removal can be checked.
  std::string folder;
  {
    const TempDir dir;
    folder = dir.path();
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    const std::int64_t size = 3 * 1024 * 1024 + 5; // not a multiple of the generator's word or buffer
    zk::test::writeRandomFile(dir.file("a.bin"), size, 7);
    const std::string content = zk::test::readFile(dir.file("a.bin"));
    // File and memory generator must agree for the same size and seed, because the range test
    // compares served files with randomBytes. The check with seed 8 rules out a generator that
    // ignores its seed.
    EXPECT_EQ(content, zk::test::randomBytes(size, 7));
    EXPECT_NE(content, zk::test::randomBytes(size, 8));
    EXPECT_EQ(zk::test::fileSize(dir.file("a.bin")), size);
    EXPECT_EQ(zk::test::md5OfFile(dir.file("a.bin")), zk::test::md5Of(content));

    // "abc" is used first as the name of an empty file and then as text to hash, so a helper that
    // mixed up path and content would fail here.
    zk::test::writeRandomFile(dir.file("abc"), 0, 1);
    EXPECT_EQ(zk::test::md5OfFile(dir.file("abc")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(zk::test::md5Of("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // A missing file gives an empty digest and size -1, which keeps it distinct from the empty
    // file above, whose digest is a real one.
    EXPECT_EQ(zk::test::md5OfFile(dir.file("missing")), "");
    EXPECT_EQ(zk::test::fileSize(dir.file("missing")), -1);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(SupportFixtureTest, NginxServesFilesByteIdenticalOverHttpAndHttps) {
  const TempDir root;
  zk::test::writeRandomFile(root.file("data.bin"), 3 * 1024 * 1024 + 17, 11);
  const std::string expected = zk::test::md5OfFile(root.file("data.bin"));

  for (const bool https : {false, true}) {
    SCOPED_TRACE(https ? "https" : "http");
    const NginxServer server(root.path(), NginxOptions{.https = https});
    // The bundle is passed in both rounds; over plain HTTP there is no certificate to check, so it
    // has no effect there.
    const Fetched plain = fetch(server.url("data.bin"), {.caBundle = server.caBundlePath()});
    ASSERT_EQ(plain.code, CURLE_OK);
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(zk::test::md5Of(plain.body), expected);
    if (!https) continue;

    const std::string port = std::to_string(server.port());
    const Fetched byName = fetch("https://localhost:" + port + "/data.bin",
                                 {.caBundle = server.caBundlePath(), .resolve = "localhost:" + port + ":127.0.0.1"});
    EXPECT_EQ(byName.code, CURLE_OK);
    EXPECT_EQ(zk::test::md5Of(byName.body), expected);
    // Without the test certificate the server cannot be verified.
    const CURLcode untrusted = fetch(server.url("data.bin")).code;
    // Which code appears depends on the machine: the default CA store is read and does not vouch
    // for the server, or it cannot be loaded at all.
    EXPECT_TRUE(untrusted == CURLE_PEER_FAILED_VERIFICATION || untrusted == CURLE_SSL_CACERT_BADFILE) << untrusted;
  }
}

// The fault server without faults answers ranges exactly like nginx.
TEST(SupportFixtureTest, NginxAndFaultServerAnswerRangesAlike) {
  const std::int64_t size = 100000;
  const TempDir root;
  zk::test::writeRandomFile(root.file("file"), size, 5);
  // Same size and seed as the file, so both servers hold identical bytes and one table of
  // expectations fits both.
  const std::string body = zk::test::randomBytes(size, 5);
  const NginxServer nginx(root.path());
  const FaultServer faults(body);

  // Positions are inclusive and the last byte is 99999. So "99990-200000" is clamped to
  // 99990-99999, "-10" means the same ten bytes, and a start of 100000 is already one past the end
  // and gets 416.
  const struct {
    const char* range;
    long status;
    std::int64_t first; // of the expected body; -1 for 416
    std::int64_t last;
  } cases[] = {
      {"", 200, 0, size - 1},
      {"0-99", 206, 0, 99},
      {"99990-200000", 206, 99990, size - 1},
      {"65536-", 206, 65536, size - 1},
      {"-10", 206, size - 10, size - 1},
      {"100000-100010", 416, -1, -1},
  };
  for (const auto& c : cases) {
    for (const std::string& url : {nginx.url("file"), faults.url("file")}) {
      SCOPED_TRACE(std::string("range ") + c.range + " from " + url);
      const Fetched got = fetch(url, {.range = c.range});
      ASSERT_EQ(got.code, CURLE_OK);
      EXPECT_EQ(got.status, c.status);
      const std::string total = "/" + std::to_string(size);
      const std::string contentRange = c.status == 206
                                           ? "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + total
                                       : c.status == 416 ? "bytes *" + total
                                                         : "";
      EXPECT_EQ(got.header("Content-Range"), contentRange);
      // For 416 the body is the server's own error page, so it is not compared. The + 1 turns
      // inclusive ends into a length: 0-99 is 100 bytes.
      if (c.first >= 0) {
        EXPECT_EQ(got.body, slice(body, c.first, c.last - c.first + 1));
      }
    }
  }
}

TEST(SupportFixtureTest, NginxFollowsConfiguredRedirectsAndReportsBadConfigs) {
  const TempDir root;
  zk::test::writeRandomFile(root.file("data.bin"), 70000, 3);
  // The two hops cover both kinds of Location: /r1 answers with a bare path because
  // absolute_redirect is off, and /r2 with a full URL whose port nginx fills in itself.
  const NginxServer server(root.path(),
                           {.extraLocations = "location = /r1 { absolute_redirect off; return 302 /r2; }\n"
                                              "location = /r2 { return 302 http://127.0.0.1:$server_port/data.bin; }\n"
                                              "location /slow/ { limit_rate 512k; }\n"});
  const Fetched first = fetch(server.url("r1"));
  EXPECT_EQ(first.status, 302);
  EXPECT_EQ(first.header("Location"), "/r2");
  const Fetched followed = fetch(server.url("r1"), {.follow = true});
  ASSERT_EQ(followed.code, CURLE_OK);
  EXPECT_EQ(followed.redirects, 2);
  EXPECT_EQ(followed.body, zk::test::readFile(root.file("data.bin")));

  try {
    // The constructor has to throw, and its message has to carry the name of the bad directive, so
    // that a mistake in a test's extraLocations can be found from the failure text.
    const NginxServer broken(root.path(), {.extraLocations = "location / { no_such_directive on; }"});
    ADD_FAILURE() << "nginx started with a broken config";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no_such_directive"), std::string::npos) << error.what();
  }
}

TEST(SupportFixtureTest, FaultPlansShapeTheAnswers) {
  const std::int64_t size = 100000;
  const std::string body = zk::test::randomBytes(size, 9);
  FaultServer server(body);

  // Two rows worked out: a cut at file offset 150 in range 100-199 leaves 150 - 100 = 50 bytes,
  // and the shifted range moves header and body together by 4096, from 100 to 4196.
  const struct {
    const char* name;
    FaultPlan plan;
    const char* path;
    FetchOptions request;
    CURLcode code;
    long status;
    std::int64_t first; // expected body; length -1: a status page
    std::int64_t length;
    const char* contentRange;
    // Laid out by hand: one case per row.
    // clang-format off
  } cases[] = {
      {"cut right before an offset", {.cutAtFileOffset = 150}, "/file", {.range = "100-199"}, CURLE_PARTIAL_FILE, 206,
       100, 50, "bytes 100-199/100000"},
      {"cut before the first byte", {.cutAtFileOffset = 100}, "/file", {.range = "100-199"}, CURLE_PARTIAL_FILE, 206,
       100, 0, "bytes 100-199/100000"},
      {"cut after bytes", {.cutAfterBytes = 10}, "/file", {}, CURLE_PARTIAL_FILE, 200, 0, 10, ""},
      {"cut offset outside the range", {.cutAtFileOffset = 50}, "/file", {.range = "100-199"}, CURLE_OK, 206, 100,
       100, "bytes 100-199/100000"},
      {"ignored range", {.ignoreRange = true}, "/file", {.range = "100-199"}, CURLE_OK, 200, 0, size, ""},
      {"shifted range", {.wrongContentRange = true}, "/file", {.range = "100-199"}, CURLE_OK, 206, 4196, 100,
       "bytes 4196-4295/100000"},
      {"status for a range", {.statusForRanges = {{.rangeStart = 100, .status = 404}}}, "/file",
       {.range = "100-199"}, CURLE_OK, 404, 0, -1, ""},
      {"status for another range", {.statusForRanges = {{.rangeStart = 0, .status = 500}}}, "/file",
       {.range = "100-199"}, CURLE_OK, 206, 100, 100, "bytes 100-199/100000"},
      {"relative redirect", {.relativeRedirect = true}, "/moved", {.follow = true}, CURLE_OK, 200, 0, size, ""},
      {"small chunks at a rate", {.chunkSize = 1000, .bytesPerSecond = 4 * 1024 * 1024}, "/file", {}, CURLE_OK, 200,
       0, size, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.setPlan(c.plan);
    const Fetched got = fetch(server.url(c.path), c.request);
    // A cut answer still announces its full length and range, and curl reports CURLE_PARTIAL_FILE
    // because fewer bytes arrive than were promised.
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.header("Content-Range"), c.contentRange);
    if (c.length >= 0) {
      EXPECT_EQ(got.body, slice(body, c.first, c.length));
    } else {
      EXPECT_NE(got.body.find(std::to_string(c.status)), std::string::npos) << got.body;
    }
  }

  // A loop alternates between two places until the client gives up.
  server.setPlan({.redirectLoop = true});
  // Drops the requests of the rows above, so the log compared below holds the loop alone.
  server.resetCounters();
  EXPECT_EQ(fetch(server.url("file"), {.follow = true}).code, CURLE_TOO_MANY_REDIRECTS);
  std::vector<std::string> paths;
  for (const auto& request : server.requestLog()) paths.push_back(request.path);
  // fetch allows five redirects: the first request plus five followed ones make six paths, and the
  // redirect in the sixth answer is refused.
  EXPECT_EQ(paths, (std::vector<std::string>{"/file", "/loop-a", "/loop-b", "/loop-a", "/loop-b", "/loop-a"}));

  // HEAD can announce a size the body no longer has.
  server.setPlan({.headContentLength = 12345});
  const Fetched head = fetch(server.url("file"), {.head = true});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.contentLength, 12345);
}

TEST(SupportFixtureTest, FaultServerOnceFaultsAndRequestLog) {
  const std::string body = zk::test::randomBytes(5000, 2);
  FaultServer server(
      body,
      {.cutAtFileOffset = 3000, .cutOnce = true, .statusForRanges = {{.rangeStart = 0, .status = 503, .times = 1}}});
  // A request without a range counts as starting at 0, so it meets the 503, which leaves the cut
  // unused. The next one gets bytes 2000 to 2999 before the cut at 3000; its repeat gets all 5000
  // - 2000 = 3000.
  const struct {
    std::string range;
    CURLcode code;
    long status;
    std::size_t bodySize;
  } sequence[] = {
      {"", CURLE_OK, 503, 0},                   // the status is used up
      {"2000-", CURLE_PARTIAL_FILE, 206, 1000}, // the cut is used up
      {"2000-", CURLE_OK, 206, 3000},
      {"", CURLE_OK, 200, 5000},
  };
  for (const auto& step : sequence) {
    SCOPED_TRACE("range " + step.range);
    const Fetched got = fetch(server.url("file"), {.range = step.range});
    EXPECT_EQ(got.code, step.code);
    EXPECT_EQ(got.status, step.status);
    if (step.status != 503) {
      EXPECT_EQ(got.body.size(), step.bodySize);
    }
  }
  EXPECT_EQ(server.getRequests(), 4);
  EXPECT_EQ(server.headRequests(), 0);
  const auto log = server.requestLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].method, "GET");
  EXPECT_EQ(log[1].path, "/file");
  // The log keeps the header value as sent, with the "bytes=" that curl puts before the option's
  // text, and an empty string when there was no Range header.
  EXPECT_EQ(log[1].range, "bytes=2000-");
  EXPECT_EQ(log[3].range, "");

  // A new plan re-arms its once faults.
  server.setPlan(server.plan());
  // This range does not start at 0, so it passes the re-armed 503 by and takes the cut; the 503 is
  // still there for the next request.
  EXPECT_EQ(fetch(server.url("file"), {.range = "2000-"}).body.size(), 1000u);
  EXPECT_EQ(fetch(server.url("file")).status, 503);
}

TEST(SupportFixtureTest, FaultServerStallsCountConnectionsAndStopsPromptly) {
  const std::string body = zk::test::randomBytes(200000, 4);
  // Sized up front because the threads keep references to the elements, which growing the vector
  // would invalidate.
  std::vector<Fetched> results(3);
  std::vector<std::jthread> clients; // declared first: joined after the server is gone
  {
    FaultServer server(body, {.stallAfterBytes = 1000});
    for (Fetched& result : results) {
      // The URL is built on this thread and moved into the lambda, so a client never touches the
      // server object, which may be destroyed while the client still runs.
      clients.emplace_back([&result, url = server.url("file")] { result = fetch(url); });
    }
    // All three requests must be in before the plan changes; a late one would find no stall, and
    // the peak of three connections would not be certain.
    ASSERT_TRUE(eventually([&] { return server.openConnections() == 3 && server.getRequests() == 3; }));
    // Replacing the plan ends the stalls; the answers complete.
    server.setPlan({});
    for (std::jthread& client : clients) client.join();
    EXPECT_EQ(server.maxConcurrentConnections(), 3);
    for (const Fetched& result : results) {
      EXPECT_EQ(result.code, CURLE_OK);
      EXPECT_EQ(result.body, body);
    }
  }

  // A stall that nothing ends is broken off by the destructor.
  Fetched stalled;
  // Declared after the result it writes to and before the server, so an early return first ends
  // the stall, then joins the thread, and only then destroys the result.
  std::jthread client;
  {
    const FaultServer server(body, {.stallAfterBytes = 1000});
    client = std::jthread([&stalled, url = server.url("file")] { stalled = fetch(url); });
    ASSERT_TRUE(eventually([&] { return server.openConnections() == 1 && server.getRequests() == 1; }));
  }
  client.join();
  // The exact error depends on how the connection breaks, so only success is ruled out; the 1000
  // bytes sent before the stall must still have arrived.
  EXPECT_NE(stalled.code, CURLE_OK);
  EXPECT_EQ(stalled.body, body.substr(0, 1000));
}

} // namespace

} // namespace zk::engine
