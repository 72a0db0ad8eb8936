// Servers that behave: the yardstick for the other rows' requests and time.
#include "field/field_row.h"

namespace zk::test {
namespace {

const FieldRows kHealthy{{
    {.name = "healthy_nginx_fetch",
     .what = "nginx serving 10 MiB",
     .server = {.kind = FieldServer::Kind::nginx, .size = 10 * kFieldMiB},
     .client = {.arguments = {"--md5", "{md5}"}},
     .end = {.exitCode = 0, .texts = {"MD5 verified"}},
     // A size probe and one request per segment, a few more where a
     // worker's run is split.
     .bounds = {.maxRequests = 16, .minRequests = 11, .maxRefused = 0, .maxClockSeconds = 60}},
    {.name = "healthy_nginx_installer",
     .what = "nginx serving the setup program, the unattended installer",
     .server = {.kind = FieldServer::Kind::nginx,
                .path = "/lumivo/LumivoSetup.exe",
                .body = FieldServer::Body::fakeSetup},
     .client = {.program = FieldClient::Program::installer},
     .end = {.exitCode = 0, .texts = {"installed into"}},
     .bounds = {.maxRequests = 8, .minRequests = 2, .maxRefused = 0, .maxClockSeconds = 120}},
    {.name = "healthy_fault_server_fetch",
     .what = "the fault server without faults, 3 MiB + 17 bytes",
     .client = {},
     .end = {.exitCode = 0},
     .bounds = {.maxRequests = 8, .minRequests = 4, .maxRefused = 0, .maxClockSeconds = 60}},
}};

} // namespace
} // namespace zk::test
