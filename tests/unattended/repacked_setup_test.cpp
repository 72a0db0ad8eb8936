// A maker's own installer, made without a compiler: their skin (another
// product, and their signing key or none) packed with zk-skin-pack --into
// into the built zendrik-setup. Run unattended while the configuration
// service gives nothing, it installs the maker's product from the block of
// the package it carries, and it asks for signatures by the keys of that
// package: the keys travel with the skin.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/maker_skin.h"
#include "support/nginx_server.h"
#include "support/services_process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using zk::test::readFile;
using zk::test::runProgram;

constexpr const char* kProduct = "Brightly Notes";

class RepackedSetup : public ::testing::Test {
protected:
  RepackedSetup() {
    fs::create_directories(dir_.file("www"));
    nginx_ = std::make_unique<zk::test::NginxServer>(dir_.file("www"));
    services_.useForSettings(dir_.file("registry"));
    // No configuration from the service: the package's block decides.
    services_.fail("/QueryDownloader", "status500");
  }

  // zk-sign keygen; the public key's file.
  std::string makeKey(const std::string& name) {
    fs::create_directories(dir_.file("keys"));
    EXPECT_EQ(runProgram({ZK_SIGN_PATH, "keygen", privateKey(name), dir_.file("keys/" + name + ".pub.pem")}), 0);
    return dir_.file("keys/" + name + ".pub.pem");
  }
  std::string privateKey(const std::string& name) const { return dir_.file("keys/" + name + ".pem"); }

  // Serves the product's setup program at /name/NotesSetup.exe, signed by
  // the key signer (none when empty), and packs a maker's skin that points
  // there, with keys (none when empty), into a copy of zendrik-setup.
  std::string makeInstaller(const std::string& name, const std::string& keys, const std::string& signer) {
    const std::string served = dir_.file("www/" + name + "/NotesSetup.exe");
    fs::create_directories(fs::path(served).parent_path());
    fs::copy_file(ZK_FAKE_SETUP_PATH, served);
    if (!signer.empty()) {
      EXPECT_EQ(runProgram({ZK_SIGN_PATH, "sign", privateKey(signer), served}), 0);
    }

    const std::string skin = dir_.file(name + "/skin");
    zk::test::copySkin(ZK_SKIN_STAGED_DIR, skin);
    zk::test::setConfigurationLabels(skin, {{"Software_name", kProduct},
                                            {"Download_url", nginx_->url("/" + name + "/NotesSetup.exe")},
                                            {"Extra_download_url", ""},
                                            {"Md5", zk::test::md5OfFile(served)}});
    if (!keys.empty()) fs::copy_file(keys, skin + "/configure/signing_keys.pem");
    const std::string installer = dir_.file(name + "/notes-setup");
    EXPECT_EQ(runProgram({ZK_SKIN_PACK_PATH, "--into", ZK_SETUP_PATH, skin, "-o", installer}, dir_.file("pack.out")), 0)
        << readFile(dir_.file("pack.out"));
    return installer;
  }

  // The exit code of an unattended run of installer with folders of the
  // run's own below name (the guard against a hang is no measure of speed).
  int install(const std::string& name, const std::string& installer) {
    const std::string folder = dir_.file(name);
    fs::create_directories(folder + "/tmp");
    return runProgram({"timeout", "120", "env", "TMPDIR=" + folder + "/tmp", "XDG_RUNTIME_DIR=" + folder,
                       "ZK_PROGRAM_FILES=" + folder + "/programs", "ZK_REGISTRY_DIR=" + folder + "/registry",
                       "ZK_CLOCK_SPEED=20", "LC_ALL=C", installer, "--unattended", "--accept-license"},
                      output(name));
  }
  std::string output(const std::string& name) const { return dir_.file(name + "/output.txt"); }
  std::string installed(const std::string& name) const {
    return dir_.file(name + "/programs/Zendrik/" + kProduct + "/Lumivo_NetFrameCheck.exe");
  }

  zk::test::TempDir dir_;
  zk::test::ServicesProcess services_{dir_};
  std::unique_ptr<zk::test::NginxServer> nginx_;
};

TEST_F(RepackedSetup, InstallsTheMakersProductAndAsksForTheMakersSignature) {
  const std::string maker = makeKey("maker");
  makeKey("stranger");
  const struct {
    const char* name;
    bool makersKeys;    // the package carries the maker's public key
    const char* signer; // who signed the served setup program
    int code;
  } cases[] = {
      {"nokeys-unsigned", false, "", 0},
      {"makerkeys-signed", true, "maker", 0},
      {"makerkeys-unsigned", true, "", 14},
      {"makerkeys-stranger", true, "stranger", 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string installer = makeInstaller(c.name, c.makersKeys ? maker : "", c.signer);
    EXPECT_EQ(install(c.name, installer), c.code) << readFile(output(c.name));
    EXPECT_EQ(fs::exists(installed(c.name)), c.code == 0) << readFile(output(c.name));
    // The work folder is named after the package's product.
    EXPECT_TRUE(fs::is_directory(dir_.file(std::string(c.name) + "/tmp/" + kProduct)));
  }
}

} // namespace
