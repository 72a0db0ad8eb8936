// The work folder holds the setup program between its MD5 check and its
// start, so the installer uses it only when nobody else can write into it.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_fixture.h"
#include "installer/work_folder.h"
#include "platform/file_system.h"

namespace {

using zk::configtest::ConfigTest;
using zk::configtest::lookupOf;

using WorkFolderSafety = ConfigTest;

mode_t modeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

void makeFolder(const std::string& path, mode_t mode) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; // past the umask
}

struct FolderCase {
  const char* name;
  // The temporary folder's mode; 0: the test's own (0755).
  mode_t tempMode;
  // What is at the work folder's path before the installer comes.
  std::function<void(const std::string& folder, const std::string& elsewhere)> place;
  bool used;
  bool needsRoot = false;
};

// The product "Zendrik", whose setup file is Setup5.0.exe.
void loadProduct(zk::installer::CConfigure& configuration) {
  ASSERT_EQ(configuration.loadFromFile(lookupOf({{"Software_name", "Zendrik"},
                                                 {"Process_name", "Product.exe"},
                                                 {"Download_url", "http://dl.zendrik.example/d/Setup.exe"},
                                                 {"Software_version", "5.0"}})),
            1);
}

TEST_F(WorkFolderSafety, OnlyAFolderNobodyElseCanWriteIntoIsUsed) {
  zk::installer::CConfigure configuration(46, 1033, 102);
  loadProduct(configuration);
  const zk::installer::CWorkFolder work(configuration);
  const auto nothing = [](const std::string&, const std::string&) {};
  const FolderCase cases[] = {
      {"made by the installer", 0, nothing, true},
      {"ours already, readable by others", 0, [](const std::string& f, const std::string&) { makeFolder(f, 0755); },
       true},
      {"writable by others", 0, [](const std::string& f, const std::string&) { makeFolder(f, 0777); }, false},
      {"writable by the group", 0, [](const std::string& f, const std::string&) { makeFolder(f, 0770); }, false},
      {"a link to a folder of ours", 0,
       [](const std::string& f, const std::string& e) {
         makeFolder(e, 0700);
         ASSERT_EQ(::symlink(e.c_str(), f.c_str()), 0);
       },
       false},
      {"owned by another user", 0,
       [](const std::string& f, const std::string&) {
         makeFolder(f, 0700);
         ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
       },
       false, true},
      {"in a temporary folder anyone may rename in", 0777, nothing, false},
      {"in a sticky temporary folder like /tmp", 01777, nothing, true},
  };
  for (const FolderCase& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue; // only root can give a folder away
    SCOPED_TRACE(c.name);
    std::string tempFolder = temp();
    if (c.tempMode != 0) {
      tempFolder = dir_.file("temp-" + std::to_string(c.tempMode)) + "/";
      makeFolder(tempFolder, c.tempMode);
      ::setenv("TMPDIR", tempFolder.c_str(), 1);
    }
    const std::string folder = tempFolder + "Zendrik";
    const std::string elsewhere = dir_.file("elsewhere");
    c.place(folder, elsewhere);
    // The setup file as the last run left it (through the link, if one is there).
    const std::string setup = folder + "/Setup5.0.exe";
    ASSERT_EQ(work.setupFilePath(), setup);
    const bool wasThere = zk::platform::fileExists(folder);
    if (wasThere) {
      ASSERT_TRUE(zk::platform::writeFileAtomically(setup, "old download"));
    }

    std::string created;
    EXPECT_EQ(work.createWorkFolder(created), c.used);
    EXPECT_EQ(created, folder + "/");
    std::string prepared, name, url;
    EXPECT_EQ(work.prepareTempFolder(prepared, name, url), c.used);
    EXPECT_EQ(name, "Zendrik") << "the names are given either way";
    // Nothing is deleted in a folder that is not ours.
    work.clearAppData();
    if (wasThere) {
      EXPECT_EQ(zk::platform::fileExists(setup), !c.used);
    }
    if (c.used) {
      EXPECT_TRUE(S_ISDIR(modeOf(folder)));
      EXPECT_EQ(modeOf(folder) & (wasThere ? 022u : 077u), 0u);
    }

    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(elsewhere);
    useTestTemp();
  }
}

TEST_F(WorkFolderSafety, AFolderTheInstallerMakesIsPrivate) {
  zk::installer::CConfigure configuration(46, 1033, 102);
  loadProduct(configuration);
  const mode_t umask = ::umask(0);
  std::string folder;
  const bool created = zk::installer::CWorkFolder(configuration).createWorkFolder(folder);
  ::umask(umask);
  ASSERT_TRUE(created);
  EXPECT_EQ(modeOf(folder) & 07777, 0700u);
}

} // namespace
