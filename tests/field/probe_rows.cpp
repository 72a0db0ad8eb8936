// Servers whose answers say something about the file the engine must act
// on: a HEAD that is refused, sizes that disagree, a signed redirect target
// that expires, no ranges at all, a file republished between two runs, an
// empty file.
#include <chrono>
#include <csignal>
#include <thread>

#include "field/field_row.h"
#include "field/field_run.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/test_files.h"

namespace zk::test {
namespace {

constexpr std::int64_t kSize = 3 * kFieldMiB + 17; // the rows' default size

FaultPlan headAnnouncing(std::int64_t length) {
  FaultPlan plan;
  plan.headContentLength = length;
  return plan;
}

FaultPlan headAnswered(int status) {
  FaultPlan plan;
  plan.headStatus = status;
  return plan;
}

FaultPlan headAndGetsAnswered(int status) {
  FaultPlan plan = headAnswered(status);
  plan.refuseGetsWith = status;
  return plan;
}

// A content-delivery network's signed redirect whose target refuses with
// 403 two seconds after it was handed out, 400 KB/s per connection: the
// first ten segments take longer than that, so the later ones meet an
// expired target.
FaultPlan expiringRedirect() {
  FaultPlan plan;
  plan.signedRedirect = true;
  plan.redirectLifetimeMs = 2000;
  plan.bytesPerSecond = 400000;
  return plan;
}

// Python's http.server: 200 with the whole file to every ranged GET, no
// Accept-Ranges; 200 KB/s per connection.
FaultPlan withoutRanges() {
  FaultPlan plan;
  plan.ignoreRange = true;
  plan.acceptRangesHeader = false;
  plan.bytesPerSecond = 200000;
  return plan;
}

// The first run is killed halfway; then the file is replaced by other bytes
// of the same size, which nginx gives another ETag (its mtime and size).
void interruptThenRepublish(FieldRun& run) {
  const auto began = std::chrono::steady_clock::now();
  ChildProcess first(run.commandLine(), run.dir().file("first.txt"));
  eventually([&] { return fileSize(run.target() + ".xml") > 0 || !first.running(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  first.stop(SIGKILL, std::chrono::seconds(5));
  // nginx's ETag counts the mtime in seconds.
  std::this_thread::sleep_until(began + std::chrono::milliseconds(1100));
  run.replaceBody(randomBytes(run.body().size(), 31));
}

constexpr const char* kSlowNginx = "location / { limit_rate 256k; }";

const FieldRows kProbe{{
    {.name = "head_size_1000_more_than_gets",
     .what = "HEAD announces 1000 bytes more than the ranged answers carry",
     .server = {.plan = headAnnouncing(kSize + 1000)},
     .client = {},
     .end = {.exitCode = 10, .texts = {"announces 3146745 bytes for the file, its answers carry 3145745 bytes"}},
     // The probe, one request per segment, the probe once more.
     .bounds = {.maxRequests = 8, .minRequests = 5, .maxClockSeconds = 10}},
    {.name = "head_size_1000_fewer_than_gets",
     .what = "HEAD announces 1000 bytes fewer than the ranged answers carry",
     .server = {.plan = headAnnouncing(kSize - 1000)},
     .client = {},
     .end = {.exitCode = 10, .texts = {"announces 3144745 bytes for the file, its answers carry 3145745 bytes"}},
     // Two segments planned for the smaller size.
     .bounds = {.maxRequests = 8, .minRequests = 4, .maxClockSeconds = 10}},
    {.name = "installer_head_size_disagrees",
     .what = "HEAD announces 1000 bytes more than the ranged answers of the setup program, the unattended installer",
     .server = {.plan = headAnnouncing(-1), .path = "/lumivo/LumivoSetup.exe", .body = FieldServer::Body::fakeSetup},
     .client = {.program = FieldClient::Program::installer,
                .prepare =
                    [](FieldRun& run) {
                      FaultPlan plan = run.row().server.plan;
                      plan.headContentLength = static_cast<std::int64_t>(run.body().size()) + 1000;
                      run.faultServer()->setPlan(plan);
                    }},
     .end = {.exitCode = 21, .texts = {"disagree on the file's size", "its answers carry"}, .absentTexts = {"network"}},
     // The probe, the one segment's request, the probe once more.
     .bounds = {.maxRequests = 20, .minRequests = 3, .maxClockSeconds = 60}},
    {.name = "expiring_redirect_target",
     .what = "a signed redirect whose target answers 403 two seconds after it was given, 400 KB/s per connection",
     .server = {.plan = expiringRedirect(), .path = "/signed", .size = 20 * kFieldMiB},
     .client = {.arguments = {"--md5", "{md5}"}, .clockSpeed = 1},
     .end = {.exitCode = 0, .texts = {"MD5 verified", "refused with 403"}},
     // 20 segments at 2 s each over ten connections, a new target every
     // 2 s or so: probes of the given address and a few refused requests.
     .bounds = {.maxRequests = 60, .minRequests = 24, .maxRefused = 25, .minRefused = 1, .maxClockSeconds = 15}},
    {.name = "no_ranges_200_kb_per_connection",
     .what = "200 with the whole file to every ranged GET (no Accept-Ranges), 200 KB/s per connection, 6 MiB",
     .server = {.plan = withoutRanges(), .size = 6 * kFieldMiB},
     .client = {.arguments = {"--md5", "{md5}"}, .clockSpeed = 1},
     .end = {.exitCode = 0, .texts = {"MD5 verified", "cannot resume"}},
     // One connection keeps the first answer's stream: 6 MiB at 200 KB/s.
     .bounds = {.maxRequests = 12,
                .minRequests = 2,
                .maxRefused = 0,
                .maxClockSeconds = 45,
                .minClockSeconds = 25,
                .maxTrafficPerFile = 1.05}},
    {.name = "head_refused_403",
     .what = "HEAD answered 403, as an address signed for GET only",
     .server = {.plan = headAnswered(403)},
     .client = {.arguments = {"--md5", "{md5}"}},
     .end = {.exitCode = 0, .texts = {"MD5 verified", "refused with 403"}},
     .bounds = {.maxRequests = 8, .minRequests = 5, .maxRefused = 1, .maxClockSeconds = 20}},
    {.name = "head_refused_405",
     .what = "HEAD answered 405",
     .server = {.plan = headAnswered(405)},
     .client = {.arguments = {"--md5", "{md5}"}},
     .end = {.exitCode = 0, .texts = {"MD5 verified"}},
     .bounds = {.maxRequests = 8, .minRequests = 5, .maxRefused = 1, .maxClockSeconds = 20}},
    {.name = "installer_head_refused_403",
     .what = "HEAD of the setup program answered 403, the unattended installer",
     .server = {.plan = headAnswered(403), .path = "/lumivo/LumivoSetup.exe", .body = FieldServer::Body::fakeSetup},
     .client = {.program = FieldClient::Program::installer},
     .end = {.exitCode = 0, .texts = {"installed into"}},
     .bounds = {.maxRequests = 12, .minRequests = 3, .maxClockSeconds = 120}},
    {.name = "head_and_get_refused_403",
     .what = "HEAD and every GET answered 403",
     .server = {.plan = headAndGetsAnswered(403)},
     .client = {},
     .end = {.exitCode = 1, .texts = {"HEAD refused with 403, and the ranged GET answered 403"}},
     .bounds = {.maxRequests = 2, .minRequests = 2, .maxClockSeconds = 5}},
    {.name = "republished_with_the_same_size",
     .what = "nginx (ETag, Last-Modified, If-Range) republishes the file with the same size between a cut run and the "
             "next",
     .server = {.kind = FieldServer::Kind::nginx, .nginxServer = kSlowNginx, .size = 10 * kFieldMiB},
     .client = {.arguments = {"--md5", "{md5}"}, .clockSpeed = 1, .prepare = interruptThenRepublish},
     .end = {.exitCode = 0, .texts = {"MD5 verified", "The file changed on the server"}},
     // The second run plans afresh: its probe and a request per segment.
     .bounds = {.maxRequests = 16, .minRequests = 11, .maxRefused = 0, .maxClockSeconds = 30}},
    {.name = "empty_file",
     .what = "the file on the server has no bytes",
     .server = {.size = 0},
     .client = {},
     // The target is made empty, which it is on the server too.
     .end = {.exitCode = 9, .fileMatches = true, .texts = {"no bytes", "is empty (0 bytes)"}},
     // The HEAD, and the GET of the first byte that confirms it (416).
     .bounds = {.maxRequests = 2, .minRequests = 2, .maxClockSeconds = 5}},
    {.name = "installer_empty_file",
     .what = "the setup program on the server has no bytes, the unattended installer",
     .server = {.path = "/lumivo/LumivoSetup.exe", .size = 0},
     .client = {.program = FieldClient::Program::installer},
     .end = {.exitCode = 20, .texts = {"empty", "no bytes"}, .absentTexts = {"Failed to connect", "network"}},
     .bounds = {.maxRequests = 4, .minRequests = 1, .maxClockSeconds = 60}},
}};

} // namespace
} // namespace zk::test
