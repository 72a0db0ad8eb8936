// The work folder and its files, named from the product configuration, in a
// temporary folder of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "config_fixture.h"
#include "installer/work_folder.h"
#include "platform/file_system.h"
#include "report/log_setup.h"

namespace {

using zk::configtest::ConfigTest;
using zk::configtest::lookupOf;
using zk::platform::fileExists;

using WorkFolder = ConfigTest;

// stat follows links, so a link to a folder counts as one; a path that does not exist gives false.
bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The labels a configuration is loaded from. The default id "301" is one that isInnoSetup()
// accepts.
std::map<std::string, std::string> productLabels(const std::string& name, const std::string& url,
                                                 const std::string& version, const std::string& softwareId = "301") {
  return {{"Software_name", name},
          {"Process_name", "Product.exe"},
          {"Download_url", url},
          {"Software_version", version},
          {"Software_id", softwareId}};
}

// The setup file's name is the last part of the address without its query and last extension,
// followed by the version and ".exe". So "pack.tar.gz" with version "1" loses ".gz" and becomes
// "pack.tar1.exe", while the dot in the folder "v1.5" plays no part.
TEST_F(WorkFolder, FilesAreNamedAfterTheProductAndTheConfiguredAddress) {
  const struct {
    const char* name;
    const char* url;
    const char* version;
    const char* setupFile;
  } cases[] = {
      {"Zendrik Lumivo", "http://dl.zendrik.example/download/ProductSetup_en.exe", "5.0.0.0",
       "ProductSetup_en5.0.0.0.exe"},
      {"Zendrik", "http://dl.zendrik.example/v1.5/ProductSetup", "2.1", "ProductSetup2.1.exe"},
      {"Zendrik", "http://dl.zendrik.example/pack.tar.gz", "1", "pack.tar1.exe"},
      {"Zendrik", "http://dl.zendrik.example/setup.exe?x=1", "3", "setup3.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    zk::installer::CConfigure configuration(46, 1033, 102);
    ASSERT_EQ(configuration.loadFromFile(lookupOf(productLabels(c.name, c.url, c.version))), 1);
    const zk::installer::CWorkFolder work(configuration);
    // temp() ends with a slash, so the product name is appended directly, its space kept.
    const std::string folder = temp() + c.name + "/";
    EXPECT_EQ(work.getSetupFileName(), c.setupFile);
    EXPECT_EQ(work.workFolderPath(), folder);
    EXPECT_EQ(work.setupFilePath(), folder + c.setupFile);
    // The companion files add to the full setup file name, so another version gets its own:
    // "ProductSetup2.1.exe.xml" for version 2.1.
    EXPECT_EQ(work.taskFilePath(), folder + c.setupFile + ".xml");
    EXPECT_EQ(work.digestRecordPath(), folder + c.setupFile + ".db");
    // The address test files carry only an index, so they are the same for every version of a
    // product.
    EXPECT_EQ(work.addressTestFilePath(0), folder + "temp0");
    EXPECT_EQ(work.addressTestTaskFilePath(1), folder + "temp1.xml");
    // The diagnostic log lies where the log set-up puts it.
    EXPECT_EQ(work.diagnosticLogPath(), zk::report::logFilePath(temp(), c.name, c.setupFile));
  }
}

TEST_F(WorkFolder, TheSetupKindFollowsTheSoftwareId) {
  // 300 and 301, like 105 and 106, are neighbours with different answers, which catches a limit
  // that is off by one.
  const struct {
    const char* softwareId;
    bool inno;
  } cases[] = {{"301", true}, {"105", true}, {"6", true}, {"300", false}, {"106", false}, {"0", false}};
  for (const auto& c : cases) {
    zk::installer::CConfigure configuration(46, 1033, 102);
    ASSERT_EQ(configuration.loadFromFile(
                  lookupOf(productLabels("Zendrik", "http://dl.zendrik.example/S.exe", "1", c.softwareId))),
              1);
    EXPECT_EQ(zk::installer::CWorkFolder(configuration).isInnoSetup(), c.inno) << c.softwareId;
  }
}

TEST_F(WorkFolder, WithoutAConfigurationTheWorkFolderIsTheTemporaryFolderAndThereIsNoSetupFile) {
  const zk::installer::CConfigure configuration(46, 1033, 102);
  const zk::installer::CWorkFolder work(configuration);
  // No configuration is loaded, so there is neither a product name nor an address to build a file
  // name from.
  EXPECT_EQ(work.getSetupFileName(), "");
  EXPECT_EQ(work.workFolderPath(), temp());
  EXPECT_EQ(work.setupFilePath(), "");
  // Paths derived from the setup file are empty too, rather than a bare ".xml" or ".db" in the
  // temporary folder.
  EXPECT_EQ(work.taskFilePath(), "");
  EXPECT_EQ(work.digestRecordPath(), "");
  EXPECT_EQ(work.diagnosticLogPath(), "");
  // This name does not depend on the setup file and therefore still has a path.
  EXPECT_EQ(work.addressTestFilePath(0), temp() + "temp0");
  // The preset texts show whether a failing prepareTempFolder() writes to its outputs; the name
  // must stay as it was.
  std::string folder, name = "unchanged", url = "unchanged";
  EXPECT_FALSE(work.prepareTempFolder(folder, name, url));
  EXPECT_EQ(name, "unchanged");
  // Succeeds because the work folder is then the temporary folder, which already exists.
  EXPECT_TRUE(work.createWorkFolder(folder));
  EXPECT_EQ(folder, temp());
}

TEST_F(WorkFolder, CreateAndPrepareMakeTheFolder) {
  zk::installer::CConfigure configuration(46, 1033, 102);
  ASSERT_EQ(configuration.loadFromFile(
                lookupOf(productLabels("Zendrik Lumivo", "http://dl.zendrik.example/d/Setup.exe", "5.0"))),
            1);
  const zk::installer::CWorkFolder work(configuration);
  std::string folder;
  ASSERT_TRUE(work.createWorkFolder(folder));
  // createWorkFolder() gives the path with a trailing slash, prepareTempFolder() further down
  // gives it without; callers that append a file name must mind the difference.
  EXPECT_EQ(folder, temp() + "Zendrik Lumivo/");
  EXPECT_TRUE(isFolder(folder));
  EXPECT_TRUE(work.createWorkFolder(folder)) << "an existing folder is fine";

  // Removed so that prepareTempFolder() has to make the folder itself. rmdir takes only an empty
  // folder, so this also shows that nothing was put into it.
  ASSERT_EQ(::rmdir(folder.c_str()), 0);
  std::string name, url;
  ASSERT_TRUE(work.prepareTempFolder(folder, name, url));
  EXPECT_EQ(folder, temp() + "Zendrik Lumivo");
  EXPECT_EQ(name, "Zendrik Lumivo");
  EXPECT_EQ(url, "http://dl.zendrik.example/d/Setup.exe");
  EXPECT_TRUE(isFolder(folder));

  // A plain file where the folder belongs.
  ASSERT_EQ(::rmdir(folder.c_str()), 0);
  // Works as a file path because folder now comes from prepareTempFolder() and has no trailing
  // slash.
  ASSERT_TRUE(zk::platform::writeFileAtomically(folder, "not a folder"));
  EXPECT_FALSE(work.createWorkFolder(folder));

  // A temporary folder that does not exist cannot be read.
  ::setenv("TMPDIR", dir_.file("missing").c_str(), 1);
  // The same work object notices the new TMPDIR, so the temporary folder is looked up at each call
  // and not kept from construction.
  EXPECT_FALSE(work.createWorkFolder(folder));
  EXPECT_EQ(folder, "");
  EXPECT_FALSE(work.prepareTempFolder(folder, name, url));
  // The product is still configured here; without a temporary folder even a known setup file name
  // gives no path.
  EXPECT_EQ(work.setupFilePath(), "");
  // A missing temporary folder is reported as a failure, not created.
  EXPECT_FALSE(fileExists(dir_.file("missing")));
}

TEST_F(WorkFolder, ClearAppDataDeletesTheDownloadAndKeepsTheDigestRecord) {
  zk::installer::CConfigure configuration(46, 1033, 102);
  ASSERT_EQ(configuration.loadFromFile(
                lookupOf(productLabels("Zendrik", "http://dl.zendrik.example/d/ProductSetup_en.exe", "5.0.0.0"))),
            1);
  const zk::installer::CWorkFolder work(configuration);

  // The work folder is made by the way.
  work.clearAppData();
  // The first call found nothing to delete; it must cope with that and still leave the folder that
  // the files below go into.
  ASSERT_TRUE(isFolder(temp() + "Zendrik"));

  const std::string setup = temp() + "Zendrik/ProductSetup_en5.0.0.0.exe";
  // "temp" has no index, unlike the address test files "temp0" and "temp1", and stands for a file
  // that clearing leaves alone.
  for (const std::string& file : {setup, setup + ".xml", setup + ".db", temp() + "Zendrik/temp"}) {
    ASSERT_TRUE(zk::platform::writeFileAtomically(file, "x")) << file;
  }
  work.clearAppData();
  EXPECT_FALSE(fileExists(setup));
  // The task file goes together with the setup file, since it describes the progress of a download
  // whose bytes are now deleted.
  EXPECT_FALSE(fileExists(setup + ".xml"));
  EXPECT_TRUE(fileExists(setup + ".db"));
  EXPECT_TRUE(fileExists(temp() + "Zendrik/temp"));
}

} // namespace
