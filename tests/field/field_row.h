// One row of the table of servers as they behave in the field: the server
// (the fault server with a plan, or nginx with configuration lines the row
// writes), the client that downloads from it (zk-fetch, or the real
// unattended installer), how the run must end, and bounds on the requests
// the server saw and on the run's time.
//
// A row is a plain value. Rows live in files of their own beside the runner
// (one file per family of rows) and are added to the one table with
// FieldRows, so that adding a row is writing one entry:
//
//   const zk::test::FieldRows kRows{{
//       {.name = "healthy_nginx", .what = "nginx serving the file", ...},
//   }};
//
// Time: the client runs with ZK_CLOCK_SPEED = client.clockSpeed, so every
// wait of the program (the stall watchdog, a back-off) passes that many
// times faster. Times are given and reported in clock seconds (real seconds
// times the speed), and request rates per clock second, so that a row says
// what a user's run would see.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/fault_server.h"

namespace zk::test {

class FieldRun;

inline constexpr std::int64_t kFieldMiB = 1048576;

struct FieldServer {
  enum class Kind { fault, nginx };
  Kind kind = Kind::fault;
  // The fault server's plan.
  FaultPlan plan{};
  // nginx: lines pasted into the http block (limit_conn_zone, ...) and into
  // the server block (locations); "$port" in them stands for the port.
  std::string nginxHttp{};
  std::string nginxServer{};
  // The path the client is given; nginx serves the file under it.
  std::string path = "/file.bin";
  // What is served: random bytes of this size (a fixed seed), or the fake
  // setup program (the installer runs what it downloaded).
  enum class Body { random, fakeSetup };
  Body body = Body::random;
  std::int64_t size = 3 * kFieldMiB + 17;
};

struct FieldClient {
  enum class Program { fetch, installer };
  Program program = Program::fetch;
  // After the program's own: zk-fetch URL FILE --log LOG, or the installer's
  // --unattended --accept-license. "{md5}" in an argument stands for the
  // served file's MD5 in lower case, "{MD5}" in upper case.
  std::vector<std::string> arguments{};
  // NAME=value, added to the program's environment.
  std::vector<std::string> environment{};
  double clockSpeed = 20;
  // The installer's configured MD5 ("{md5}", "{MD5}" as above).
  std::string md5 = "{md5}";
  // Runs before the client starts, with the server up (a first run, a file
  // put in the way, a change of the served file).
  std::function<void(FieldRun&)> prepare{};
  // Put before the program on its command line (a namespace of its own).
  std::vector<std::string> prefix{};
  // The prefix mounts a file system: without root the row is skipped, and
  // says why.
  bool needsRoot = false;
};

struct FieldEnd {
  // The client's exit code.
  int exitCode = 0;
  // The downloaded file (zk-fetch's FILE, the installer's installed
  // product) is the served one; unset: when exitCode is 0.
  std::optional<bool> fileMatches{};
  // Each must appear in the client's output or in its log.
  std::vector<std::string> texts{};
  // None may appear in the output (a wrong reason told to the user).
  std::vector<std::string> absentTexts{};
};

struct FieldBounds {
  // Requests the server saw (every method), at most, and at least (evidence
  // that the fault happened).
  int maxRequests = 0;
  int minRequests = 0;
  // Answers with a status of 400 or more, at most (-1: no bound) and at least.
  int maxRefused = -1;
  int minRefused = 0;
  // Requests per clock second over the client's run, at most (0: no bound).
  double maxPerClockSecond = 0;
  // The client's run in clock seconds.
  double maxClockSeconds = 0;
  double minClockSeconds = 0;
  // Body bytes the fault server sent, at most this many times the file's
  // size (0: no bound).
  double maxTrafficPerFile = 0;
};

struct FieldRow {
  const char* name = ""; // the test's name: letters, digits, underscores
  std::string what{};    // the server's behaviour in a few words
  FieldServer server{};
  FieldClient client{};
  FieldEnd end{};
  FieldBounds bounds{};
};

// gtest names a failing row by its name.
inline void PrintTo(const FieldRow& row, std::ostream* out) { *out << row.name; }

// Adds rows to the table; a file of rows holds one static FieldRows.
class FieldRows {
public:
  FieldRows(std::vector<FieldRow> rows);
};

// Every row added, in the order the files were linked.
const std::vector<FieldRow>& fieldTable();

} // namespace zk::test
