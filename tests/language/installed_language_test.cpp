#include "language/installed_language.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "language/language_fixtures.h"
#include "platform/registry_store.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using zk::language::writeInstalledLanguage;
using zk::platform::RegistryResult;
using zk::platform::RegistryStore;

constexpr const char* kWow = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* kPlain = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

TEST(InstalledLanguage, WrittenUnderTheViewTheSetupProgramUsed) {
  const struct {
    const char* what;
    int language;
    bool inno;
    bool wowKeyExists;
    std::string key;
    const char* value;
    const char* data;
  } cases[] = {
      {"German NSIS, 64-bit view", 4, false, true, std::string(kWow) + "Zendrik Lumivo", "NSIS:Language", "1031"},
      {"English Inno, plain view", 0, true, false, std::string(kPlain) + "{Zendrik Lumivo}_is1", "Inno Setup: Language",
       "en"},
      {"Japanese Inno, 64-bit view", 1, true, true, std::string(kWow) + "{Zendrik Lumivo}_is1", "Inno Setup: Language",
       "ja"},
      {"Chinese NSIS, plain view", 2, false, false, std::string(kPlain) + "Zendrik Lumivo", "NSIS:Language", "1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zk::test::TempDir folder;
    zk::test::ScopedEnv registry("ZK_REGISTRY_DIR", folder.path());
    RegistryStore store = RegistryStore::localMachine();
    // Created the way a 32-bit setup program on 64-bit Windows finds it.
    if (c.wowKeyExists) {
      ASSERT_EQ(store.writeValue(zk::language::kWowUninstallKey, "", ""), RegistryResult::ok);
    }
    EXPECT_EQ(writeInstalledLanguage(c.language, c.inno, "Zendrik Lumivo", store), 1);
    std::string data;
    EXPECT_EQ(store.readValue(c.key, c.value, data), RegistryResult::ok);
    EXPECT_EQ(data, c.data);
    // Nothing under the other view or the other kind's name.
    const std::string otherView = std::string(c.wowKeyExists ? kPlain : kWow) + c.key.substr(c.key.rfind('\\') + 1);
    EXPECT_FALSE(store.keyExists(otherView));
    EXPECT_EQ(store.readValue(c.key, c.inno ? "NSIS:Language" : "Inno Setup: Language", data),
              RegistryResult::notFound);
  }
}

TEST(InstalledLanguage, FailureIsOnlyReported) {
  zk::test::TempDir folder;
  RegistryStore store(folder.file("local_machine.xml"));
  EXPECT_EQ(writeInstalledLanguage(8, false, "Zendrik Lumivo", store), 0);
  EXPECT_EQ(writeInstalledLanguage(-1, true, "Zendrik Lumivo", store), 0);
  EXPECT_FALSE(store.keyExists(std::string(kPlain) + "Zendrik Lumivo"));

  // A store below a plain file cannot be written, even by root.
  zk::test::TempDir blocked;
  {
    std::FILE* file = std::fopen(blocked.file("file").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  RegistryStore unwritable(blocked.file("file/registry/local_machine.xml"));
  EXPECT_EQ(writeInstalledLanguage(4, false, "Zendrik Lumivo", unwritable), 0);
}

} // namespace
