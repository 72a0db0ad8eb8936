// Causes on the user's machine, not at the server: a digest written in
// upper case, a temporary folder on a file system smaller than the file,
// and a setup program that an earlier run started and that still runs. The
// run ends as the cause deserves, and never with "Failed to connect to the
// server".
#include <filesystem>
#include <fstream>
#include <memory>

#include "field/field_row.h"
#include "field/field_run.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/test_files.h"

namespace zk::test {
namespace {

constexpr const char* kServerBlamed = "Failed to connect to the server";

// The client runs in a mount namespace of its own, with a tmpfs of 2 MiB
// over the folder its download goes to: zk-fetch's FILE's folder, the
// installer's TMPDIR. The mount goes with the client.
std::vector<std::string> onASmallTmpfs() {
  return {"unshare",
          "--mount",
          "--",
          "sh",
          "-c",
          "for a; do case \"$a\" in TMPDIR=*) d=${a#TMPDIR=};; */download.bin) d=${a%/download.bin};; esac; done; "
          "mount -t tmpfs -o size=2m zk-small \"$d\" && exec \"$@\"",
          "sh"};
}

// The installer was killed while its setup program ran: that program still
// runs from the setup file, whose digest record keeps the download for the
// next run (which then cannot write it). It runs for holdSeconds; the
// process is ended by the test program at the latest, and the run's folder
// goes with the run.
std::function<void(FieldRun&)> earlierSetupRunning(int holdSeconds) {
  auto held = std::make_shared<std::unique_ptr<ChildProcess>>();
  return [held, holdSeconds](FieldRun& run) {
    std::filesystem::create_directories(run.target());
    const std::string setupFile = run.target() + "/LumivoSetup5.0.0.0.exe";
    std::filesystem::copy_file(ZK_FAKE_SETUP_PATH, setupFile);
    std::ofstream(setupFile + ".db") << "5.0.0.0###" << md5Of(run.body());
    const std::string folder = run.dir().file("earlier");
    *held = std::make_unique<ChildProcess>(std::vector<std::string>{
        "env", "ZK_FAKE_SETUP_MODE=hang", "ZK_FAKE_SETUP_HANG_SECONDS=" + std::to_string(holdSeconds), setupFile,
        "/VERYSILENT", "/SP-", "/NORESTART", "/DIR=" + folder + "/"});
    // Running once it has written its PID.
    eventually([&] { return readFile(folder + "/zk-fake-setup.pid").ends_with("\n"); });
  };
}

const FieldRows kLocal{{
    {.name = "upper_case_md5_fetch",
     .what = "the right file, its MD5 given in upper case to zk-fetch --md5",
     .client = {.arguments = {"--md5", "{MD5}"}},
     .end = {.exitCode = 0, .texts = {"MD5 verified"}},
     .bounds = {.maxRequests = 8, .minRequests = 4, .maxRefused = 0, .maxClockSeconds = 60}},
    {.name = "upper_case_md5_installer",
     .what = "the right setup program, the configuration's MD5 in upper case",
     .server = {.kind = FieldServer::Kind::nginx,
                .path = "/lumivo/LumivoSetup.exe",
                .body = FieldServer::Body::fakeSetup},
     .client = {.program = FieldClient::Program::installer, .md5 = "{MD5}"},
     .end = {.exitCode = 0, .texts = {"installed into"}},
     .bounds = {.maxRequests = 8, .minRequests = 2, .maxRefused = 0, .maxClockSeconds = 120}},
    // Only the size probe: nothing is asked for that the disk cannot hold.
    {.name = "tmpfs_smaller_than_the_file_fetch",
     .what = "a 4 MiB file, zk-fetch's FILE on a tmpfs of 2 MiB",
     .server = {.size = 4 * kFieldMiB},
     .client = {.prefix = onASmallTmpfs(), .needsRoot = true},
     .end = {.exitCode = 7,
             .texts = {"result -6", "Content length 4194304 exceeds the free space",
                       "and the size 2097152 of the file system", "too small for the file"}},
     .bounds = {.maxRequests = 1, .minRequests = 1, .maxRefused = 0, .maxClockSeconds = 20}},
    {.name = "tmpfs_smaller_than_the_file_installer",
     .what = "a 4 MiB setup program, the installer's TMPDIR on a tmpfs of 2 MiB",
     .server = {.path = "/lumivo/LumivoSetup.exe", .size = 4 * kFieldMiB},
     .client = {.program = FieldClient::Program::installer, .prefix = onASmallTmpfs(), .needsRoot = true},
     .end = {.exitCode = 18,
             .texts = {"(exit code 18)", "The download could not be saved"},
             .absentTexts = {kServerBlamed}},
     .bounds = {.maxRequests = 1, .minRequests = 1, .maxRefused = 0, .maxClockSeconds = 60}},
    // Waited for as long as the installer waits for its own setup program
    // (122 s), then told: no request at all.
    {.name = "setup_still_running_installer",
     .what = "an earlier run's setup program still runs from the setup file (ETXTBSY)",
     .server = {.kind = FieldServer::Kind::nginx,
                .path = "/lumivo/LumivoSetup.exe",
                .body = FieldServer::Body::fakeSetup},
     .client = {.program = FieldClient::Program::installer, .prepare = earlierSetupRunning(60)},
     .end = {.exitCode = 19,
             .texts = {"(exit code 19)",
                       "The setup program LumivoSetup5.0.0.0.exe of an earlier installation is still running",
                       "of an earlier run is still running (PID "},
             .absentTexts = {kServerBlamed}},
     .bounds = {.maxRequests = 0, .maxRefused = 0, .maxClockSeconds = 200, .minClockSeconds = 120}},
    // The earlier setup program ends while the installer waits: it goes on
    // and installs.
    {.name = "setup_ending_while_waited_for_installer",
     .what = "an earlier run's setup program that ends 3 s after the installer's start",
     .server = {.kind = FieldServer::Kind::nginx,
                .path = "/lumivo/LumivoSetup.exe",
                .body = FieldServer::Body::fakeSetup},
     .client = {.program = FieldClient::Program::installer, .prepare = earlierSetupRunning(3)},
     .end = {.exitCode = 0, .texts = {"installed into", "it has ended after"}},
     .bounds = {.maxRequests = 8, .minRequests = 2, .maxRefused = 0, .maxClockSeconds = 180, .minClockSeconds = 40}},
}};

} // namespace
} // namespace zk::test
