// Runs one row of the field table: starts the row's server on loopback,
// runs the real client against it, and gathers what the row checks: the
// exit code, the output and log, whether the file is the served one, the
// requests the server saw and the time the client took.
//
// Threads: one test thread.
#pragma once

#include <memory>
#include <string>

#include "field/field_row.h"
#include "support/fault_server.h"
#include "support/nginx_server.h"
#include "support/services_process.h"
#include "support/temp_dir.h"

namespace zk::test {

struct FieldResult {
  int exitCode = -1;  // -1: killed, or did not end in time
  std::string output; // standard output and error
  std::string log;    // the diagnostic log
  bool fileMatches = false;
  int requests = 0; // every request the server saw
  int refused = 0;  // answers with a status of 400 or more
  double realSeconds = 0;
  double clockSeconds = 0;
  std::int64_t bodyBytes = -1; // body bytes the fault server sent; -1 for nginx

  double perClockSecond() const { return clockSeconds > 0 ? requests / clockSeconds : 0; }
  // "exit 3, 16 requests (12 refused), 31.2 clock s (1.6 s), 0.51 requests per clock s"
  std::string summary() const;
};

class FieldRun {
public:
  // Makes the folder and the served file and starts the server.
  explicit FieldRun(const FieldRow& row);
  ~FieldRun();

  // Runs prepare and the client, then reads what the row checks.
  FieldResult run();

  // For prepare: the row, the folder of the run, the served bytes and the
  // client's target (zk-fetch's FILE; for the installer its work folder,
  // where the setup file goes).
  const FieldRow& row() const { return row_; }
  const TempDir& dir() const { return dir_; }
  const std::string& body() const { return body_; }
  // Serves other bytes from now on.
  void replaceBody(std::string body);
  std::string url() const;
  std::string target() const;
  FaultServer* faultServer() { return fault_.get(); }
  NginxServer* nginx() { return nginx_.get(); }
  // The requests the server has seen so far and the refused ones among them.
  int requests() const;
  int refused() const;
  // The command line of the row's client (prefix, environment, program,
  // arguments); prepare may run it once more, or a variant of it.
  std::vector<std::string> commandLine() const;

private:
  std::string replaced(const std::string& text) const;
  std::string installerLog() const;

  const FieldRow& row_;
  TempDir dir_;
  std::string body_;
  std::unique_ptr<FaultServer> fault_;
  std::unique_ptr<NginxServer> nginx_;
  std::unique_ptr<ServicesProcess> services_;
};

} // namespace zk::test
