// The web-log service's configuration reply, read by CConfigure exactly as at
// start-up: GetDownloaderInfo takes the reply from the web-log client and
// loadFromXML reads it.
//
// The client comes from CreateExportObj. This program defines that function
// (and DestroyExportObj) itself, so the linker binds the configuration to a
// client that answers with the input instead of the reporting library's
// client that would ask a server.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <easylogging++.h>
#include <string>

#include "fuzz_check.h"
#include "installer/configure.h"
#include "report/report_exports.h"

namespace {

std::string currentReply;

class ReplyingWebLog final : public zk::report::IWebLog {
public:
  int AddUserLog(int, int, const char*, int, int, int, const char*, const char*, int, int) override { return -1; }
  int InitUser(const char**, const char**) override { return -1; }
  int QueryTools(const char**, int, int) override { return -1; }
  int QueryDownloader(const char** reply, int, int, int) override {
    // The real client hands out its body as a C string in the same way.
    reply_ = currentReply;
    *reply = reply_.c_str();
    return 0;
  }
  int ReportLog(int, const char*, const char*, const char*) override { return -1; }
  int SendEvent(const char*, const char*, const char*, const char*, const char*, const char*, const char*) override {
    return -1;
  }

private:
  std::string reply_;
};

bool isFolderName(const std::string& name) {
  return name.find_first_of("/\\\"") == std::string::npos && name != "." && name != "..";
}

} // namespace

extern "C" zk::report::IWebLog* CreateExportObj() { return new ReplyingWebLog; }

extern "C" void DestroyExportObj(zk::report::IWebLog* object) { delete static_cast<ReplyingWebLog*>(object); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No trace file (its folder does not exist) and no log lines: millions of
  // runs would fill the disk and the terminal.
  setenv("TMPDIR", "/nonexistent-zk-fuzz", 1);
  el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Enabled, "false");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  currentReply.assign(reinterpret_cast<const char*>(data), size);
  zk::installer::CConfigure configuration(46, 1033, 102);
  configuration.GetDownloaderInfo();
  if (configuration.loadFromXML() == 1) {
    ZK_FUZZ_CHECK(configuration.isLoaded() && configuration.configSource() == zk::installer::CConfigure::SOURCE_SERVER);
    ZK_FUZZ_CHECK(isFolderName(configuration.softwareName()) && isFolderName(configuration.processName()));
    ZK_FUZZ_CHECK(configuration.softwareVersion().find_first_of("/\\") == std::string::npos);
  } else {
    ZK_FUZZ_CHECK(!configuration.isLoaded() && configuration.downloadUrl().empty());
  }
  return 0;
}
