// Helpers of the configuration and work-folder tests: a test whose temporary
// folder ($TMPDIR) lies in its own folder and whose diagnostic log goes to a
// file the test reads; the same with the stand-in services running; a label
// lookup over a table; and the whole state of a configuration as text, so
// that a test compares every field at once.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "installer/configure.h"
#include "support/scoped_env.h"
#include "support/services_process.h"
#include "support/temp_dir.h"

namespace zk::configtest {

// TMPDIR points at a fresh folder for the life of the test (restored
// afterwards); the diagnostic log is restored to the library's defaults.
class ConfigTest : public ::testing::Test {
protected:
  ConfigTest();
  ~ConfigTest() override;

  // The temporary folder as the installer sees it, ending in "/".
  const std::string& temp() const { return temp_; }
  // Points TMPDIR at the test's temporary folder again (after a test moved it).
  void useTestTemp();

  // From now on INFO lines go to a new file of the test (not to the
  // terminal); loggedMessages reads that file.
  void captureLog();
  // The messages of the INFO lines captured so far, without date and thread.
  std::vector<std::string> loggedMessages() const;

  test::TempDir dir_;

private:
  std::string temp_;
  std::string logFile_;
  int logFiles_ = 0;
  test::ScopedEnv tmpdir_;
};

// The same with the stand-in services on loopback, every address setting and
// ZK_REGISTRY_DIR pointed at them and the test's folder.
class ConfigServerTest : public ConfigTest {
protected:
  ConfigServerTest();
  void useServicesForSettings() const;

  test::ServicesProcess services_;
};

// A lookup answering from labels; names not in it are absent controls.
zk::installer::CConfigure::LabelLookup lookupOf(std::map<std::string, std::string> labels);

// Every field of the configuration, one "name=value" line each, in the
// record's order, urlList joined with " | ".
std::string describe(const zk::installer::CConfigure& configuration);

// describe() of a configuration constructed with (46, 1033, 102) and then
// changed as changes say ({"softwareId", "301"}, ...). A name that is not a
// field fails the test.
std::string describeDefault(const std::vector<std::pair<std::string, std::string>>& changes = {});

// The changes (for describeDefault) that the package block shipped in the
// skin makes, apart from its digest, which the build writes in.
const std::vector<std::pair<std::string, std::string>>& shippedPackageFields();

// The trace file's lines for one attempt with that result code.
std::string tracePair(int result);

} // namespace zk::configtest
