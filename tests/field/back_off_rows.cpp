// Servers that refuse, limit or trickle: the engine waits before it asks
// again, uses no more connections than a server accepts, and its watchdogs
// end a hopeless download naming the server's last answer.
#include "field/field_row.h"

namespace zk::test {
namespace {

FaultPlan refusingEveryGet(int status, const char* retryAfter = "") {
  FaultPlan plan;
  plan.refuseGetsWith = status;
  plan.retryAfter = retryAfter;
  return plan;
}

FaultPlan refusingUntilADate() {
  // 20 s of real time, which the client's clock reads as 20 clock seconds.
  FaultPlan plan;
  plan.refuseGetsWith = 503;
  plan.retryAfterDateAhead = 20;
  return plan;
}

FaultPlan failingOneRange() {
  FaultPlan plan;
  plan.statusForRanges = {{kFieldMiB, 500, -1}};
  return plan;
}

FaultPlan trickling() {
  // 100 bytes per clock second per connection at the rows' clock speed.
  FaultPlan plan;
  plan.bytesPerSecond = 100 * 20;
  plan.chunkSize = 100;
  return plan;
}

FaultPlan refusingTheFirstHeads() {
  FaultPlan plan;
  plan.failedHeads = 3;
  plan.retryAfter = "1";
  return plan;
}

// A common mirror rule: two connections per client address, 503 for the
// others; each connection at 512 KiB/s, so that two of them take seconds.
constexpr const char* kPerClientZone = "limit_conn_zone $binary_remote_addr zone=perclient:1m;";
constexpr const char* kTwoConnections = "location / { limit_conn perclient 2; limit_rate 512k; }";
constexpr const char* kRateOnly = "location / { limit_rate 512k; }";

const FieldRows kBackOff{{
    // The yardstick of the limit_conn row: what two connections take.
    {.name = "rate_limited_two_workers",
     .what = "nginx at 512 KiB/s per connection, zk-fetch with two workers",
     .server = {.kind = FieldServer::Kind::nginx, .nginxServer = kRateOnly, .size = 10 * kFieldMiB},
     .client = {.arguments = {"--workers", "2"}, .clockSpeed = 1},
     .end = {.exitCode = 0},
     .bounds = {.maxRequests = 14, .minRequests = 11, .maxRefused = 0, .maxClockSeconds = 15}},
    {.name = "limit_conn_2",
     .what = "nginx limit_conn 2 per client address (503 for the others), 512 KiB/s per connection",
     .server = {.kind = FieldServer::Kind::nginx,
                .nginxHttp = kPerClientZone,
                .nginxServer = kTwoConnections,
                .size = 10 * kFieldMiB},
     .client = {.arguments = {"--md5", "{md5}"}, .clockSpeed = 1},
     .end = {.exitCode = 0, .texts = {"MD5 verified"}},
     // No slower than two connections (the row above, 5.2 s), and far
     // fewer than 100 refusals: the first request of each other worker and
     // the few that try whether the server takes more again.
     .bounds = {.maxRequests = 11 + 100, .minRequests = 12, .maxRefused = 20, .minRefused = 1, .maxClockSeconds = 8}},
    {.name = "every_get_503_retry_after_5",
     .what = "every GET answered 503 with Retry-After: 5",
     .server = {.plan = refusingEveryGet(503, "5")},
     .client = {},
     .end = {.exitCode = 3, .texts = {"503, Retry-After 5 s"}},
     // The stall watchdog ends it after 30 s, at most one request a second.
     .bounds = {.maxRequests = 30,
                .minRequests = 5,
                .minRefused = 4,
                .maxPerClockSecond = 1,
                .maxClockSeconds = 60,
                .minClockSeconds = 30}},
    {.name = "every_get_503_retry_after_a_date",
     .what = "every GET answered 503 with a Retry-After date 20 s ahead",
     .server = {.plan = refusingUntilADate()},
     .client = {},
     .end = {.exitCode = 3, .texts = {"503, Retry-After "}},
     // The three segments at once, then once more 20 s later, no sooner.
     .bounds = {.maxRequests = 10,
                .minRequests = 5,
                .minRefused = 4,
                .maxPerClockSecond = 1,
                .maxClockSeconds = 60,
                .minClockSeconds = 30}},
    // Ten segments: what keeps the pace is the single connection's own
    // back-off, not only each segment's.
    {.name = "every_get_429",
     .what = "every GET of 10 MiB answered 429 without Retry-After",
     .server = {.plan = refusingEveryGet(429), .size = 10 * kFieldMiB},
     .client = {},
     .end = {.exitCode = 3, .texts = {"429"}},
     .bounds = {.maxRequests = 30,
                .minRequests = 5,
                .minRefused = 4,
                .maxPerClockSecond = 1,
                .maxClockSeconds = 60,
                .minClockSeconds = 30}},
    {.name = "one_range_500",
     .what = "the second of three segments always answered 500",
     .server = {.plan = failingOneRange()},
     .client = {},
     .end = {.exitCode = 3, .texts = {"500"}},
     // The other segments once each; the failing one with growing waits.
     .bounds = {.maxRequests = 20, .minRequests = 6, .minRefused = 3, .maxClockSeconds = 60, .minClockSeconds = 30}},
    {.name = "trickle_100_bytes_per_second",
     .what = "100 bytes per clock second per connection",
     .server = {.plan = trickling()},
     .client = {},
     .end = {.exitCode = 3, .texts = {"below 1 KiB/s"}},
     // Attempts end at their 10 s limit with bytes written, and the next
     // one goes on: a few per segment before the watchdog ends the run.
     .bounds = {.maxRequests = 30, .minRequests = 4, .maxRefused = 0, .maxClockSeconds = 60, .minClockSeconds = 30}},
    {.name = "size_probe_503_three_times",
     .what = "the first three HEAD requests answered 503 with Retry-After: 1",
     .server = {.plan = refusingTheFirstHeads()},
     .client = {.arguments = {"--md5", "{md5}"}},
     .end = {.exitCode = 0},
     .bounds = {.maxRequests = 10,
                .minRequests = 7,
                .maxRefused = 3,
                .minRefused = 3,
                .maxClockSeconds = 20,
                .minClockSeconds = 3}},
    {.name = "installer_every_get_503_retry_after_120",
     .what = "every GET of the setup program answered 503 with Retry-After: 120, the unattended installer",
     .server = {.plan = refusingEveryGet(503, "120"),
                .path = "/lumivo/LumivoSetup.exe",
                .body = FieldServer::Body::fakeSetup},
     .client = {.program = FieldClient::Program::installer},
     .end = {.exitCode = 12, .texts = {"503, Retry-After 120 s"}, .absentTexts = {"network"}},
     .bounds = {.maxRequests = 6,
                .minRequests = 2,
                .minRefused = 1,
                .maxPerClockSecond = 1,
                .maxClockSeconds = 60,
                .minClockSeconds = 30}},
}};

} // namespace
} // namespace zk::test
