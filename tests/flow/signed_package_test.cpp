// Signing keys built into the skin package: the setup program runs only
// when its signature beside it on the server verifies against them, and a
// refused one is told as an MD5 failure (box 7, label "-5"). The setting
// ZK_SIGNING_KEYS replaces the package's keys.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "flow/flow_fixture.h"
#include "installer/signing_policy.h"
#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/test_files.h"

namespace {

using zk::test::readFile;

class SignedPackage : public zk::flowtest::FlowTest {
protected:
  SignedPackage() {
    std::filesystem::create_directories(dir_.file("keys"));
    for (const char* name : {"maker", "stranger"}) {
      EXPECT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "keygen", privateKey(name), publicKey(name)}), 0);
    }
  }

  std::string privateKey(const std::string& name) const { return dir_.file("keys/" + name + ".pem"); }
  std::string publicKey(const std::string& name) const { return dir_.file("keys/" + name + ".pub.pem"); }
  std::string served() const { return dir_.file("www/lumivo/LumivoSetup.exe"); }

  void signServed(const std::string& name) {
    ASSERT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "sign", privateKey(name), served()}), 0);
  }

  // The package configuration names the served program and its MD5; the
  // package carries keys as its signing keys.
  int installWithPackageKeys(const std::string& keys) {
    openWindowWithPackage({{"Download_url", setupUrl()}, {"Extra_download_url", ""}, {"Md5", setupMd5()}},
                          {{zk::installer::kPackageSigningKeys, keys}});
    return runInstallation();
  }

  bool setupRan() const { return std::filesystem::exists(window_->GetInstallDir() + "/setup-args.txt"); }

  void expectRefusedLikeAnMd5Mismatch(const char* reason) {
    EXPECT_EQ(window_->messageKinds(), std::vector<int>{7});
    EXPECT_EQ(events_.only({"DownloaderFailed", "DownloadSuccess001", "BeginInstall001"}),
              std::vector<std::string>{"DownloaderInfo00/DownloaderFailed/-5"});
    EXPECT_FALSE(setupRan());
    EXPECT_NE(diagnosticLog().find(reason), std::string::npos) << diagnosticLog();
  }

  zk::test::ScopedEnv signingKeys_;
};

TEST_F(SignedPackage, ASignedSetupProgramInstalls) {
  signServed("maker");
  EXPECT_EQ(installWithPackageKeys(readFile(publicKey("maker"))), 0);
  EXPECT_TRUE(setupRan());
  EXPECT_NE(diagnosticLog().find(" is signed by key 1 of 1 "), std::string::npos);
}

TEST_F(SignedPackage, AnUnsignedSetupProgramNeverRuns) {
  EXPECT_EQ(installWithPackageKeys(readFile(publicKey("maker"))), -1);
  expectRefusedLikeAnMd5Mismatch("no signature could be fetched");
}

TEST_F(SignedPackage, TheSettingReplacesThePackagesKeys) {
  signServed("maker");
  signingKeys_.set("ZK_SIGNING_KEYS", publicKey("stranger"));
  EXPECT_EQ(installWithPackageKeys(readFile(publicKey("maker"))), -1);
  expectRefusedLikeAnMd5Mismatch("the signature is wrong");
}

TEST_F(SignedPackage, ADamagedKeyFileInThePackageLetsNothingRun) {
  signServed("maker");
  EXPECT_EQ(installWithPackageKeys("-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n"), -1);
  expectRefusedLikeAnMd5Mismatch("cannot be used: the key file holds a damaged PEM block");
}

} // namespace
