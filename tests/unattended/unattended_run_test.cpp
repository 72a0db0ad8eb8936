// The real zendrik-setup run unattended, as an administrator runs it, against
// nginx (or the fault server) serving zk-fake-setup and the stand-in services
// answering the product configuration. The clock runs twenty times faster,
// so the eight-second address trial and the watchdogs pass quickly.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sched.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/task_file.h"
#include "language/installed_language.h"
#include "platform/registry_store.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/fault_server.h"
#include "support/file_size_limit.h"
#include "support/nginx_server.h"
#include "support/product_configuration.h"
#include "support/services_process.h"
#include "support/silent_service.h"
#include "support/squid_proxy.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::test::Product;
using zk::test::readFile;

struct Outcome {
  int code = -1;      // the exit code; -1 when it did not end by itself
  std::string output; // standard output and standard error
};

class UnattendedRun : public ::testing::Test {
protected:
  UnattendedRun() {
    std::filesystem::create_directories(dir_.file("www/lumivo"));
    std::filesystem::copy_file(ZK_FAKE_SETUP_PATH, dir_.file("www/lumivo/LumivoSetup.exe"));
    nginx_ = std::make_unique<zk::test::NginxServer>(dir_.file("www"));
    services_.useForSettings(dir_.file("registry"));
    // The web-page opener writes down what it was asked to open.
    std::ofstream(opener()) << "#!/bin/sh\necho \"$@\" >> '" << dir_.file("opened.txt") << "'\n";
    std::filesystem::permissions(opener(), std::filesystem::perms::owner_all);
  }

  std::string opener() const { return dir_.file("opener"); }

  Product servedProduct() const {
    Product product;
    product.downloadUrl = nginx_->url("/lumivo/LumivoSetup.exe");
    product.md5 = zk::test::md5OfFile(ZK_FAKE_SETUP_PATH);
    return product;
  }

  // Starts zendrik-setup with arguments while the service answers product.
  // Every run has temporary, program-files, registry and runtime folders of
  // its own below the folder `name`. The command line may start with a
  // prefix that runs the installer in namespaces of its own.
  std::unique_ptr<zk::test::ChildProcess> start(const std::string& name, const std::vector<std::string>& arguments,
                                                const Product& product, const std::string& environment = "LC_ALL=C",
                                                const std::vector<std::string>& prefix = {}) {
    services_.reply("/QueryDownloader", zk::test::configurationXml(product));
    const std::string folder = dir_.file(name);
    std::filesystem::create_directories(folder + "/tmp");
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {"env", "TMPDIR=" + folder + "/tmp", "XDG_RUNTIME_DIR=" + folder,
                             "ZK_PROGRAM_FILES=" + folder + "/programs", "ZK_REGISTRY_DIR=" + registryFolder(name),
                             "ZK_URL_OPENER=" + opener(), "ZK_CLOCK_SPEED=20", "LC_ALL=C", environment, ZK_SETUP_PATH});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<zk::test::ChildProcess>(argv, outputPath(name));
  }

  std::string outputPath(const std::string& name) const { return dir_.file(name) + "/output.txt"; }

  // Waits for the run `name` to end by itself.
  Outcome finish(const std::string& name, zk::test::ChildProcess& setup) {
    Outcome outcome;
    // A guard against a hang, not a measure of speed.
    if (zk::test::eventually([&] { return !setup.running(); }, std::chrono::seconds(120))) {
      const int status = *setup.waitStatus();
      if (WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
    } else {
      setup.stop(SIGKILL, std::chrono::seconds(5));
    }
    outcome.output = readFile(outputPath(name));
    return outcome;
  }

  Outcome run(const std::string& name, const std::vector<std::string>& arguments, const Product& product,
              const std::string& environment = "LC_ALL=C", const std::vector<std::string>& prefix = {}) {
    const auto setup = start(name, arguments, product, environment, prefix);
    return finish(name, *setup);
  }

  // A setup program told to hang writes its PID into the folder it was
  // given, somewhere below `below`: the file's path, empty while there is
  // none. The installer may add or remove files meanwhile; then it looks
  // again, a bounded number of times, so that a folder that cannot be read
  // at all (or is missing) counts as holding none instead of looping.
  static std::string hangingSetupPidFile(const std::string& below) {
    constexpr int kReadings = 100;
    for (int reading = 0; reading < kReadings; ++reading) {
      try {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(below)) {
          if (entry.path().filename() == "zk-fake-setup.pid") return entry.path().string();
        }
        return {};
      } catch (const std::filesystem::filesystem_error&) {
      }
    }
    return {};
  }

  // The hanging setup program is ours (started by the installer we started)
  // and ends here.
  static void stopHangingSetup(const std::string& below) {
    const std::string pidFile = hangingSetupPidFile(below);
    ASSERT_FALSE(pidFile.empty()) << "the setup program was not started below " << below;
    // The file appears before its line is written.
    std::string line;
    ASSERT_TRUE(zk::test::eventually([&] {
      line = readFile(pidFile);
      return line.ends_with("\n");
    })) << pidFile;
    const pid_t pid = static_cast<pid_t>(std::stol(line));
    ASSERT_GT(pid, 1);
    ::kill(pid, SIGKILL);
  }

  std::string registryFolder(const std::string& name) const { return dir_.file(name) + "/registry"; }

  // The numbers of the plain progress lines, in order.
  static std::vector<int> progressLines(const std::string& output) {
    std::vector<int> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("progress ", 0) == 0) values.push_back(std::stoi(line.substr(9)));
    }
    return values;
  }

  zk::test::TempDir dir_;
  zk::test::ServicesProcess services_{dir_};
  std::unique_ptr<zk::test::NginxServer> nginx_;
};

TEST_F(UnattendedRun, InstallsIntoTheGivenFolderInTheGivenLanguage) {
  const std::string folder = dir_.file("chosen/Apps");
  const Outcome outcome =
      run("ok", {"--unattended", "--accept-license", "--dir", folder, "--language", "de"}, servedProduct());
  ASSERT_EQ(outcome.code, 0) << outcome.output;

  // The product's subfolder is added to the typed folder, as in the window.
  const std::string installed = folder + "/Zendrik Lumivo";
  EXPECT_GT(zk::test::fileSize(installed + "/Lumivo_NetFrameCheck.exe"), 0) << outcome.output;
  EXPECT_NE(outcome.output.find("installed into " + installed + "\n"), std::string::npos) << outcome.output;
  // The language chosen on the command line is the product's language.
  std::string language;
  zk::platform::RegistryStore store(registryFolder("ok") + "/local_machine.xml");
  EXPECT_EQ(store.readValue(zk::language::installedLanguageKey(false, true, "Zendrik Lumivo"), "Inno Setup: Language",
                            language),
            zk::platform::RegistryResult::ok);
  EXPECT_EQ(language, "de");
  // No web page: nobody is there to read it.
  EXPECT_EQ(zk::test::fileSize(dir_.file("opened.txt")), -1);

  // Into a file, a plain line at each tenth reached, ending at 100.
  const std::vector<int> progress = progressLines(outcome.output);
  ASSERT_FALSE(progress.empty()) << outcome.output;
  EXPECT_LE(progress.size(), 11u);
  EXPECT_EQ(progress.back(), 100);
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i] % 10, 0) << outcome.output;
    if (i > 0) {
      EXPECT_GT(progress[i], progress[i - 1]) << outcome.output;
    }
  }

  // The events still reach the analytics collector.
  EXPECT_TRUE(services_.waitFor([](const std::vector<zk::test::RecordedRequest>& records) {
    for (const auto& record : records) {
      if (record.path() == "/collect" && record.body.find("ea=BeginDownload001") != std::string::npos) return true;
    }
    return false;
  }));
}

TEST_F(UnattendedRun, EachFailureEndsWithItsOwnCode) {
  zk::test::FaultPlan stall;
  stall.stallAtFileOffset = 2 << 20; // every byte arrives but this one
  zk::test::FaultServer stalling(zk::test::randomBytes(4 << 20, 7), stall);
  zk::test::FaultPlan cut;
  cut.cutAfterBytes = 16 * 1024; // a delivery address that needs request after request
  zk::test::FaultServer cutting(zk::test::randomBytes(4 << 20, 7), cut);
  std::filesystem::create_directories(dir_.file("blocked"));
  std::ofstream(dir_.file("blocked/file")) << "a file where a folder should be";

  const struct {
    const char* name;
    std::string downloadUrl; // empty: nginx's
    std::string md5;         // empty: the right one
    std::string dir;         // empty: the default
    int code;
    std::string environment = "LC_ALL=C";
    bool productRunning = false; // a process of the product's name runs meanwhile
  } cases[] = {
      {"unreachable", zk::test::unreachableUrl("/LumivoSetup.exe"), "", "", 10},
      {"stalled", stalling.url("/lumivo/LumivoSetup.exe"), "", "", 12},
      {"overused", cutting.url("/cdn/LumivoSetup.exe"), "", "", 13},
      {"digest", "", std::string(32, '0'), "", 14},
      {"folder", "", "", dir_.file("blocked/file/Apps"), 6},
      {"setup", "", "", "", 17, "ZK_FAKE_SETUP_MODE=fail"},
      {"running", "", "", "", 5, "LC_ALL=C", true},
      {"hanging", "", "", "", 15, "ZK_FAKE_SETUP_MODE=hang"},
      // A file where the temporary folder should be: no work folder.
      {"work", "", "", "", 16, "TMPDIR=" + dir_.file("blocked/file")},
  };
  // The product's process: a copy of sleep under the product's file name.
  const std::string productProcess = dir_.file("Lumivo_NetFrameCheck.exe");
  std::filesystem::copy_file("/bin/sleep", productProcess);
  for (const auto& c : cases) {
    std::unique_ptr<zk::test::ChildProcess> running;
    if (c.productRunning) {
      running = std::make_unique<zk::test::ChildProcess>(std::vector<std::string>{productProcess, "300"});
    }
    Product product = servedProduct();
    if (!c.downloadUrl.empty()) product.downloadUrl = c.downloadUrl;
    if (!c.md5.empty()) product.md5 = c.md5;
    std::vector<std::string> arguments = {"--unattended", "--accept-license"};
    if (!c.dir.empty()) arguments.insert(arguments.end(), {"--dir", c.dir});

    const Outcome outcome = run(c.name, arguments, product, c.environment);
    EXPECT_EQ(outcome.code, c.code) << c.name << "\n" << outcome.output;
    EXPECT_NE(outcome.output.find("(exit code " + std::to_string(c.code) + ")"), std::string::npos) << c.name << "\n"
                                                                                                    << outcome.output;
    const std::string folder = c.dir.empty() ? dir_.file(std::string(c.name) + "/programs/Zendrik") : c.dir;
    EXPECT_EQ(zk::test::fileSize(folder + "/Zendrik Lumivo/Lumivo_NetFrameCheck.exe"), -1) << c.name;
    if (std::string(c.name) == "hanging") stopHangingSetup(dir_.file(c.name));
  }
}

// With signing keys configured, the setup program runs only with a valid
// signature beside it on the server. The configuration always names the
// MD5 of the file served, as a tampered reply would: only the signature can
// stop it. Whether the setup program ran is told by the program itself: it
// writes the arguments it received into the install folder when it runs.
class SignedSetup : public UnattendedRun {
protected:
  // zk-sign keygen; the private key's path (the public one: name.pub.pem).
  std::string makeKey(const std::string& name) {
    const std::string key = dir_.file("keys/" + name + ".pem");
    std::filesystem::create_directories(dir_.file("keys"));
    EXPECT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "keygen", key, publicKey(name)}), 0);
    return key;
  }
  std::string publicKey(const std::string& name) const { return dir_.file("keys/" + name + ".pub.pem"); }

  static void sign(const std::string& key, const std::string& file) {
    EXPECT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "sign", key, file}), 0) << file;
  }

  std::string workFolder(const std::string& name) const { return dir_.file(name) + "/tmp/Zendrik Lumivo/"; }
};

TEST_F(SignedSetup, OnlyASetupProgramSignedByAConfiguredKeyRuns) {
  const std::string maker = makeKey("maker");
  const std::string stranger = makeKey("stranger");
  const std::string both = dir_.file("keys/both.pem");
  std::ofstream(both) << readFile(publicKey("stranger")) << readFile(publicKey("maker"));
  const std::string keys = "ZK_SIGNING_KEYS=" + publicKey("maker");

  enum class Sig { byMaker, byStranger, none, truncated, notBase64, empty, megabyte };
  const struct {
    const char* name;
    Sig sig;
    std::string environment;
    int code;
    const char* reason = ""; // in the log when refused
    bool tamperedAfterSigning = false;
  } cases[] = {
      {"signed", Sig::byMaker, keys, 0},
      {"tampered", Sig::byMaker, keys, 14, "the signature is wrong", true},
      {"stranger", Sig::byStranger, keys, 14, "the signature is wrong"},
      {"unsigned", Sig::none, keys, 14, "no signature could be fetched"},
      {"truncated", Sig::truncated, keys, 14, "the signature file is unreadable"},
      {"garbage", Sig::notBase64, keys, 14, "the signature file is unreadable"},
      {"empty", Sig::empty, keys, 14, "the signature file is unreadable"},
      {"megabyte", Sig::megabyte, keys, 14, "is larger than 512 bytes"},
      {"second", Sig::byMaker, "ZK_SIGNING_KEYS=" + both, 0},
      {"nokey", Sig::none, "LC_ALL=C", 0},
      {"badkeys", Sig::byMaker, "ZK_SIGNING_KEYS=" + dir_.file("keys/missing.pem"), 14, "cannot be used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_.file(std::string("www/") + c.name);
    std::filesystem::create_directories(folder);
    const std::string served = folder + "/LumivoSetup.exe";
    std::filesystem::copy_file(ZK_FAKE_SETUP_PATH, served);
    const std::string signature = served + ".sig";
    switch (c.sig) {
    case Sig::byMaker: sign(maker, served); break;
    case Sig::byStranger: sign(stranger, served); break;
    case Sig::none: break;
    case Sig::truncated:
      sign(maker, served);
      std::filesystem::resize_file(signature, 40);
      break;
    case Sig::notBase64: std::ofstream(signature) << std::string(86, '%') << "==\n"; break;
    case Sig::empty: std::ofstream{signature}; break;
    case Sig::megabyte: std::ofstream(signature) << std::string(1 << 20, 'A'); break;
    }
    // Bytes added after signing: the program still runs if started.
    if (c.tamperedAfterSigning) std::ofstream(served, std::ios::app | std::ios::binary) << "tampered";

    Product product = servedProduct();
    product.downloadUrl = nginx_->url(std::string("/") + c.name + "/LumivoSetup.exe");
    product.md5 = zk::test::md5OfFile(served);
    const Outcome outcome = run(c.name, {"--unattended", "--accept-license"}, product, c.environment);
    EXPECT_EQ(outcome.code, c.code) << outcome.output;

    const std::string work = workFolder(c.name);
    const std::string installed = dir_.file(std::string(c.name) + "/programs/Zendrik/Zendrik Lumivo");
    const bool ran = std::filesystem::exists(installed + "/setup-args.txt");
    const std::string log = readFile(work + "LumivoSetup5.0.0.0.exe.log");
    if (c.code == 0) {
      EXPECT_TRUE(ran) << log;
      EXPECT_GT(zk::test::fileSize(installed + "/Lumivo_NetFrameCheck.exe"), 0);
      continue;
    }
    EXPECT_FALSE(ran) << "the setup program ran";
    EXPECT_EQ(zk::test::fileSize(installed + "/Lumivo_NetFrameCheck.exe"), -1);
    // Told as a failed check of the download that names the signature, with
    // the reason in the log.
    EXPECT_NE(outcome.output.find("or its signature is missing, unreadable or wrong (exit code 14)"), std::string::npos)
        << outcome.output;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    // Nothing keeps the refused file for the next run.
    EXPECT_FALSE(std::filesystem::exists(work + "LumivoSetup5.0.0.0.exe.db"));
  }
}

// The install folder on a file system of 1 MiB, mounted in a mount namespace
// of the run's own (it goes with the run). Making it needs root, as the suite
// has on the project's machine and in CI.
TEST_F(UnattendedRun, AFullDiskEndsWithCode7) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const std::string small = dir_.file("small");
  std::filesystem::create_directories(small);
  const Outcome full =
      run("full", {"--unattended", "--accept-license", "--dir", small + "/Apps"}, servedProduct(), "LC_ALL=C",
          {"unshare", "--mount", "--", "sh", "-c", "mount -t tmpfs -o size=1m zk-small \"$0\" && exec \"$@\"", small});
  EXPECT_EQ(full.code, 7) << full.output;
  EXPECT_NE(full.output.find("(exit code 7)"), std::string::npos) << full.output;
  EXPECT_EQ(zk::test::fileSize(small + "/Apps/Zendrik Lumivo/Lumivo_NetFrameCheck.exe"), -1);
}

// The disk refuses the download past its first MiB (a file-size limit, as a
// full disk would): the setup program cannot be stored. The run says so and
// ends with its own code, instead of asking the server for the same bytes
// again and again until the stall limit.
TEST_F(UnattendedRun, AFullDiskForTheDownloadEndsWithCode18) {
  zk::test::FaultServer server(zk::test::randomBytes(4 << 20, 3));
  Product product = servedProduct();
  product.downloadUrl = server.url("/lumivo/LumivoSetup.exe");
  std::unique_ptr<zk::test::ChildProcess> setup;
  {
    zk::test::FileSizeLimit limit(1 << 20);
    ASSERT_TRUE(limit.set());
    setup = start("nospace", {"--unattended", "--accept-license"}, product);
  }
  const Outcome outcome = finish("nospace", *setup);
  EXPECT_EQ(outcome.code, 18) << outcome.output;
  EXPECT_NE(outcome.output.find("(exit code 18)"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("The download could not be saved"), std::string::npos) << outcome.output;
  // The address trial and the download each ask for what their workers can
  // take at once, and then stop.
  EXPECT_LE(server.getRequests(), 20) << "the server was asked again for bytes that could not be stored";
}

// The temporary folder, where the download goes, on a file system of 8 MiB
// (in a mount namespace of the run's own) that is 6 MiB full, so a 4 MiB
// setup program does not fit: the user learns that the disk is too full, not
// that the server failed.
TEST_F(UnattendedRun, TooLittleRoomForTheDownloadEndsWithCode18) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  zk::test::FaultServer server(zk::test::randomBytes(4 << 20, 3));
  Product product = servedProduct();
  product.downloadUrl = server.url("/lumivo/LumivoSetup.exe");
  const std::string temporary = dir_.file("noroom/tmp");
  std::filesystem::create_directories(temporary);
  const Outcome outcome =
      run("noroom", {"--unattended", "--accept-license"}, product, "LC_ALL=C",
          {"unshare", "--mount", "--", "sh", "-c",
           "mount -t tmpfs -o size=8m zk-full \"$0\" && head -c 6291456 /dev/zero >\"$0/filler\" && exec \"$@\"",
           temporary});
  EXPECT_EQ(outcome.code, 18) << outcome.output;
  EXPECT_NE(outcome.output.find("The download could not be saved"), std::string::npos) << outcome.output;
  EXPECT_EQ(server.getRequests(), 0) << "nothing is asked for that the disk cannot hold";
}

// The test process moves into a network namespace of its own before the
// servers start: the loopback device, and a TUN device that nothing is
// attached to but that is up, so it counts as the network. Taking it down
// loses the network for this test's installer and for nobody else. Making
// the namespace needs root.
class OwnNetwork {
protected:
  OwnNetwork() {
    made_ = ::unshare(CLONE_NEWNET) == 0 && zk::test::runProgram({"ip", "link", "set", "lo", "up"}) == 0 &&
            zk::test::runProgram({"ip", "tuntap", "add", "dev", kDevice, "mode", "tun"}) == 0 &&
            zk::test::runProgram({"ip", "link", "set", kDevice, "up"}) == 0;
  }
  static constexpr const char* kDevice = "zk-net0";
  bool made_ = false;
};

class UnattendedRunOwnNetwork : public OwnNetwork, public UnattendedRun {};

TEST_F(UnattendedRunOwnNetwork, LosingTheNetworkDuringTheDownloadEndsWithCode11) {
  if (!made_) GTEST_SKIP() << "making a network namespace needs root";
  zk::test::FaultPlan slow;
  slow.bytesPerSecond = 256 * 1024; // the download takes long enough to lose the network in it
  zk::test::FaultServer server(zk::test::randomBytes(4 << 20, 7), slow);
  Product product = servedProduct();
  product.downloadUrl = server.url("/lumivo/LumivoSetup.exe");
  const auto setup = start("offline", {"--unattended", "--accept-license"}, product);
  EXPECT_TRUE(zk::test::eventually([&] {
    for (const auto& request : server.requestLog()) {
      if (request.method == "GET" && !request.range.empty()) return true;
    }
    return !setup->running();
  }));
  ASSERT_EQ(zk::test::runProgram({"ip", "link", "set", kDevice, "down"}), 0);
  const Outcome outcome = finish("offline", *setup);
  EXPECT_EQ(outcome.code, 11) << outcome.output;
  EXPECT_NE(outcome.output.find("(exit code 11)"), std::string::npos) << outcome.output;
}

// Downloads over a slow link (nginx limits each request to 256 KiB/s), cut
// off with SIGKILL halfway and started again. nginx's access log counts the
// body bytes of every GET it answered. The file is served at /slow/ and, as
// a second address, at /also/.
class InterruptedDownload : public UnattendedRun {
protected:
  static constexpr int64_t kSize = 10 << 20;

  InterruptedDownload() {
    // The fake setup program with bytes after it: it still runs, and the
    // download takes a few seconds.
    const std::string served = dir_.file("slow-www/slow/LumivoSetup.exe");
    std::filesystem::create_directories(dir_.file("slow-www/slow"));
    std::filesystem::create_directories(dir_.file("slow-www/also"));
    std::filesystem::copy_file(ZK_FAKE_SETUP_PATH, served);
    const int64_t padding = kSize - zk::test::fileSize(served);
    std::ofstream(served, std::ios::app | std::ios::binary) << zk::test::randomBytes(static_cast<size_t>(padding), 18);
    md5_ = zk::test::md5OfFile(served);
    std::filesystem::copy_file(served, dir_.file("slow-www/also/LumivoSetup.exe"));
    const std::string limited = " { limit_rate 256k; access_log " + accessLog() + " combined; }\n";
    slow_ = std::make_unique<zk::test::NginxServer>(
        dir_.file("slow-www"),
        zk::test::NginxOptions{false, "location /slow/" + limited + "location /also/" + limited});
  }

  std::string accessLog() const { return dir_.file("access.log"); }

  Product slowProduct(const std::string& version = "5.0.0.0") const {
    Product product = servedProduct();
    product.downloadUrl = slow_->url("/slow/LumivoSetup.exe");
    product.md5 = md5_;
    product.version = version;
    return product;
  }

  std::string workFolder(const std::string& name) const { return dir_.file(name) + "/tmp/Zendrik Lumivo/"; }

  // Starts the run `name` and kills it with SIGKILL once it shows half of
  // the download done; returns once nginx has logged the cut requests.
  void interruptHalfway(const std::string& name, const Product& product) {
    const auto setup = start(name, {"--unattended", "--accept-license"}, product);
    EXPECT_TRUE(zk::test::eventually(
        [&] {
          // A line per tenth reached; a fast stretch may skip one.
          const std::vector<int> progress = progressLines(readFile(outputPath(name)));
          return (!progress.empty() && progress.back() >= 50) || !setup->running();
        },
        std::chrono::seconds(120)));
    ASSERT_TRUE(setup->running()) << readFile(outputPath(name));
    setup->stop(SIGKILL, std::chrono::seconds(5));
    // nginx logs a request when it notices its client gone, at its next
    // write: the log stops growing.
    int64_t size = -2;
    int steady = 0;
    ASSERT_TRUE(zk::test::eventually([&] {
      const int64_t now = zk::test::fileSize(accessLog());
      steady = now == size ? steady + 1 : 0;
      size = now;
      return steady >= 5;
    }));
    loggedLines_ = logLines().size();
  }

  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::istringstream text(readFile(accessLog()));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  // Body bytes of the GETs of a location (both: empty) since the
  // interrupted run. With a single address, which is used without an
  // address trial, they are all the download's.
  int64_t bytesSinceInterruption(const std::string& location = "/slow/") const {
    const std::vector<std::string> lines = logLines();
    int64_t bytes = 0;
    for (size_t i = loggedLines_; i < lines.size(); ++i) {
      // ... "GET /slow/LumivoSetup.exe HTTP/1.1" 206 1048576 "-" "..."
      const size_t request = lines[i].find("\"GET " + location);
      if (request == std::string::npos || lines[i].find("LumivoSetup.exe ", request) == std::string::npos) continue;
      std::istringstream rest(lines[i].substr(lines[i].find('"', request + 1) + 1));
      int status = 0;
      int64_t sent = 0;
      rest >> status >> sent;
      bytes += sent;
    }
    return bytes;
  }

  // Whether the last run tried its addresses, from its diagnostic log.
  static bool triedAddresses(const std::string& log) { return log.find(" UrlDownloaded ") != std::string::npos; }

  // The bytes the task file counts as downloaded.
  static int64_t savedBytes(const std::string& taskFile) {
    int64_t saved = 0;
    for (const auto& task : zk::engine::taskfile::parse(readFile(taskFile)).tasks)
      saved += task.downloadedPos - task.startPos;
    return saved;
  }

  std::string md5_;
  std::unique_ptr<zk::test::NginxServer> slow_;
  size_t loggedLines_ = 0;
};

TEST_F(InterruptedDownload, ResumesOnTheNextStartWhereItWasCut) {
  const Product product = slowProduct();
  interruptHalfway("resume", product);
  const std::string setupFile = workFolder("resume") + "LumivoSetup5.0.0.0.exe";
  const int64_t saved = savedBytes(setupFile + ".xml");
  EXPECT_GE(saved, kSize / 4);
  EXPECT_LT(saved, kSize);
  EXPECT_EQ(readFile(setupFile + ".for"), "5.0.0.0\n" + md5_ + "\n\n");

  const Outcome outcome = run("resume", {"--unattended", "--accept-license"}, product);
  ASSERT_EQ(outcome.code, 0) << outcome.output;
  EXPECT_EQ(zk::test::md5OfFile(setupFile), md5_);

  // What the download fetched again is what the first run left, give or
  // take what the cut-off requests had in flight.
  EXPECT_FALSE(triedAddresses(readFile(setupFile + ".log")));
  const int64_t download = bytesSinceInterruption();
  const int64_t left = kSize - saved;
  const std::string counts = "saved " + std::to_string(saved) + ", download " + std::to_string(download);
  EXPECT_GE(download, left - (64 << 10)) << counts;
  EXPECT_LE(download, left + (1 << 20)) << counts;
  std::cout << "[ counts   ] " << counts << "\n";
}

// With two addresses, the run after the cut still tries both, but the cut
// download resumes: the trial's bytes go, the saved ones stay.
TEST_F(InterruptedDownload, ResumesAfterATrialOfTwoAddresses) {
  Product product = slowProduct();
  product.extraUrl = slow_->url("/also/LumivoSetup.exe");
  interruptHalfway("both", product);
  const std::string setupFile = workFolder("both") + "LumivoSetup5.0.0.0.exe";
  const int64_t saved = savedBytes(setupFile + ".xml");
  EXPECT_GE(saved, kSize / 4);
  EXPECT_LT(saved, kSize);

  const Outcome outcome = run("both", {"--unattended", "--accept-license"}, product);
  ASSERT_EQ(outcome.code, 0) << outcome.output;
  EXPECT_EQ(zk::test::md5OfFile(setupFile), md5_);
  const std::string log = readFile(setupFile + ".log");
  const std::string second = log.substr(log.rfind(" isForbidCDN: "));
  EXPECT_NE(second.find(" UrlDownloaded 1 "), std::string::npos) << second;
  EXPECT_EQ(second.find(" Trial download kept"), std::string::npos) << second;
  EXPECT_NE(second.find(" Load tasks from file success!"), std::string::npos) << second;
  // Less than a whole file went over the wire, trial included.
  const int64_t sent = bytesSinceInterruption("");
  EXPECT_LT(sent, kSize) << "saved " << saved << ", sent " << sent;
  std::cout << "[ counts   ] saved " << saved << ", sent " << sent << "\n";
  for (size_t position = 0; position < 2; ++position) {
    EXPECT_EQ(zk::test::fileSize(workFolder("both") + "temp" + std::to_string(position)), -1);
  }
}

// A configuration that asks for another version or another program: the
// cut download is thrown away and fetched whole.
TEST_F(InterruptedDownload, IsDiscardedWhenTheConfigurationChanged) {
  const struct {
    const char* name;
    std::string firstMd5;      // the configured MD5 of the cut run
    const char* secondVersion; // of the run after it
  } cases[] = {
      {"version", "", "5.1.0.0"},
      {"md5", std::string(32, 'a'), "5.0.0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Product first = slowProduct();
    if (!c.firstMd5.empty()) first.md5 = c.firstMd5;
    interruptHalfway(c.name, first);
    const std::string cut = workFolder(c.name) + "LumivoSetup5.0.0.0.exe";
    ASSERT_GT(savedBytes(cut + ".xml"), 0);

    const Outcome outcome = run(c.name, {"--unattended", "--accept-license"}, slowProduct(c.secondVersion));
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    const std::string setupFile = workFolder(c.name) + "LumivoSetup" + c.secondVersion + ".exe";
    EXPECT_EQ(zk::test::md5OfFile(setupFile), md5_);
    EXPECT_FALSE(triedAddresses(readFile(setupFile + ".log")));
    EXPECT_GE(bytesSinceInterruption(), kSize);
    if (setupFile != cut) {
      EXPECT_EQ(zk::test::fileSize(cut), -1);
      EXPECT_EQ(zk::test::fileSize(cut + ".xml"), -1);
      EXPECT_EQ(zk::test::fileSize(cut + ".for"), -1);
    }
  }
}

// Without TMPDIR the work folder and the log live in the user's own cache
// folder; one that cannot be used is named in the run's last words.
TEST_F(UnattendedRun, WithoutTmpdirTheWorkFolderIsInTheUsersCacheFolder) {
  const std::string cache = dir_.file("own-cache");
  const Outcome outcome = run("cached", {"--unattended", "--accept-license"}, servedProduct(),
                              "TMPDIR=", {"env", "XDG_CACHE_HOME=" + cache});
  ASSERT_EQ(outcome.code, 0) << outcome.output;
  EXPECT_GT(zk::test::fileSize(cache + "/Zendrik Lumivo/LumivoSetup5.0.0.0.exe"), 0);
  EXPECT_GT(zk::test::fileSize(cache + "/Zendrik Lumivo/LumivoSetup5.0.0.0.exe.log"), 0);
  EXPECT_EQ(std::filesystem::status(cache).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("cached/tmp/Zendrik Lumivo")));

  // The folder of the product is a file: the run names it.
  const std::string blocked = dir_.file("blocked-cache");
  std::filesystem::create_directories(blocked);
  std::ofstream(blocked + "/Zendrik Lumivo") << "not a folder";
  const Outcome failed = run("blocked", {"--unattended", "--accept-license"}, servedProduct(),
                             "TMPDIR=", {"env", "XDG_CACHE_HOME=" + blocked});
  EXPECT_EQ(failed.code, 16) << failed.output;
  EXPECT_NE(failed.output.find("the installer says: The folder " + blocked + "/Zendrik Lumivo/ cannot be used"),
            std::string::npos)
      << failed.output;
}

TEST_F(UnattendedRun, SigtermEndsTheRunWithCode143) {
  const auto setup =
      start("terminated", {"--unattended", "--accept-license"}, servedProduct(), "ZK_FAKE_SETUP_MODE=hang");
  // The setup program, told to hang, writes down its PID once it runs: the
  // installer is then waiting for it.
  bool hanging = false;
  EXPECT_TRUE(zk::test::eventually([&] {
    hanging = !hangingSetupPidFile(dir_.file("terminated")).empty();
    return hanging || !setup->running();
  }));
  ASSERT_TRUE(hanging) << readFile(outputPath("terminated"));
  ASSERT_EQ(::kill(setup->pid(), SIGTERM), 0);
  const Outcome outcome = finish("terminated", *setup);
  EXPECT_EQ(outcome.code, 143) << outcome.output;
  stopHangingSetup(dir_.file("terminated"));
}

TEST_F(UnattendedRun, WithoutTheLicenceNothingStarts) {
  const Outcome outcome = run("refused", {"--unattended", "--dir", dir_.file("apps")}, servedProduct());
  EXPECT_EQ(outcome.code, 3) << outcome.output;
  EXPECT_NE(outcome.output.find("--accept-license"), std::string::npos) << outcome.output;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("apps")));
  // Not even the configuration was asked for.
  EXPECT_TRUE(services_.records().empty());
}

TEST_F(UnattendedRun, BadArgumentsAreRefusedBeforeAnythingStarts) {
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"--unattended", "--accept-license", "--folder", "/srv"}, "unknown argument \"--folder\""},
      {{"--unattended", "--accept-license", "--language", "xx"}, "unknown language code \"xx\""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run("bad", c.arguments, servedProduct());
    EXPECT_EQ(outcome.code, 2) << outcome.output;
    EXPECT_NE(outcome.output.find(c.reason), std::string::npos) << outcome.output;
  }
  EXPECT_TRUE(services_.records().empty());
}

// A configuration service that keeps the run waiting: the terminal says at
// once what the run waits for, while the first request still waits for its
// answer; the progress follows once the attempts have given up.
TEST_F(UnattendedRun, SaysAtOnceThatItIsConnecting) {
  zk::test::SilentService silent;
  // The clock at six times the speed, so that the attempts end in about ten
  // seconds and the first still lasts a few, long enough to be seen
  // waiting. The package's own configuration, taken after them, names hosts
  // under .example: a proxy where nothing listens keeps them off the network.
  const auto setup = start("silent", {"--unattended", "--accept-license"}, servedProduct(), "ZK_CLOCK_SPEED=6",
                           {"env", "ZK_WEBLOG_URL=" + silent.url(), "http_proxy=" + zk::test::unreachableUrl()});
  const std::string line = "connecting to the configuration service...\n";
  ASSERT_TRUE(zk::test::eventually([&] { return readFile(outputPath("silent")).find(line) != std::string::npos; }))
      << readFile(outputPath("silent"));
  EXPECT_LE(silent.accepted(), 1u) << "the first request has already given up";
  EXPECT_TRUE(setup->running());
  EXPECT_TRUE(progressLines(readFile(outputPath("silent"))).empty());

  // The attempts give up; the package's configuration then names no
  // reachable download, and the run ends as it did before.
  const Outcome outcome = finish("silent", *setup);
  EXPECT_EQ(outcome.code, 10) << outcome.output;
  EXPECT_EQ(outcome.output.find(line), 0u) << outcome.output;
  EXPECT_GE(silent.accepted(), 3u) << outcome.output;
}

// Behind a company proxy: every address (the services and the download
// server) is under a host name that only the proxy resolves, so a request
// that went around the proxy would fail. Over HTTP and over HTTPS, where the
// proxy only tunnels and the installer still verifies the server.
class ProxiedRun : public UnattendedRun {
protected:
  static constexpr const char* kProxyOnlyHost = "zk-proxy-only.test";
  // The clock runs only four times faster here: a tunnel through the proxy
  // and a TLS handshake must fit in the engine's connect time-out (3 s of
  // the clock), as they would on a real link.
  static constexpr const char* kClockSpeed = "ZK_CLOCK_SPEED=4";

  // url with its "127.0.0.1" replaced by the proxy-only name.
  static std::string behindProxy(std::string url) {
    const size_t host = url.find("127.0.0.1");
    EXPECT_NE(host, std::string::npos) << url;
    if (host != std::string::npos) url.replace(host, 9, kProxyOnlyHost);
    return url;
  }

  // The run's environment: the proxy variables (in the given case), every
  // service address behind the proxy, and the CA bundle.
  std::vector<std::string> proxiedEnvironment(const std::string& proxyUrl, bool upperCase,
                                              const std::string& caBundle = {}) const {
    const std::string web = behindProxy(services_.url());
    return {"env",
            "ZK_CA_BUNDLE=" + caBundle,
            std::string(upperCase ? "HTTP_PROXY=" : "http_proxy=") + proxyUrl,
            std::string(upperCase ? "HTTPS_PROXY=" : "https_proxy=") + proxyUrl,
            "ZK_WEBLOG_URL=" + web,
            "ZK_SERVICE_ADDRESS_URL=" + web + "/downloads/service/softwarelog.txt",
            "ZK_GEOLOCATION_URL=" + web + "/csv",
            "ZK_ANALYTICS_URL=" + web + "/collect"};
  }
};

TEST_F(ProxiedRun, EveryRequestGoesThroughTheProxy) {
  zk::test::NginxServer secure(dir_.file("www"), {true, "", kProxyOnlyHost});
  const struct {
    const char* name;
    std::string downloadUrl;
    std::string caBundle;
    bool upperCase;
    std::string tunnel; // what the proxy's log shows for the download
  } cases[] = {
      {"plain", behindProxy(nginx_->url("/lumivo/LumivoSetup.exe")), "", false,
       "GET " + behindProxy(nginx_->url("/lumivo/LumivoSetup.exe"))},
      {"tls", behindProxy(secure.url("/lumivo/LumivoSetup.exe")), secure.caBundlePath(), true,
       "CONNECT " + std::string(kProxyOnlyHost) + ":" + std::to_string(secure.port())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zk::test::SquidProxy proxy({{kProxyOnlyHost}}); // a log of this run's own
    Product product = servedProduct();
    product.downloadUrl = c.downloadUrl;
    const Outcome outcome = run(c.name, {"--unattended", "--accept-license"}, product, kClockSpeed,
                                proxiedEnvironment(proxy.url(), c.upperCase, c.caBundle));
    ASSERT_EQ(outcome.code, 0) << outcome.output << proxy.accessLog();
    EXPECT_GT(zk::test::fileSize(
                  dir_.file(std::string(c.name) + "/programs/Zendrik/Zendrik Lumivo/Lumivo_NetFrameCheck.exe")),
              0);
    const std::string log = proxy.accessLog();
    EXPECT_NE(log.find(c.tunnel), std::string::npos) << log;
    // The services hear only what came through the proxy: the
    // configuration, and the analytics hits.
    const std::string web = behindProxy(services_.url());
    EXPECT_NE(log.find("GET " + web + "/QueryDownloader"), std::string::npos) << log;
    EXPECT_TRUE(services_.waitFor([](const std::vector<zk::test::RecordedRequest>& records) {
      for (const auto& record : records) {
        if (record.path() == "/collect") return true;
      }
      return false;
    }));
    EXPECT_NE(proxy.accessLog().find("POST " + web + "/collect"), std::string::npos) << proxy.accessLog();
  }
}

// Through the tunnel the installer still checks the server's certificate:
// a server it does not trust gets no request for the download.
TEST_F(ProxiedRun, TheServerIsVerifiedThroughTheTunnel) {
  zk::test::SquidProxy proxy({{kProxyOnlyHost}});
  zk::test::NginxServer secure(dir_.file("www"), {true, "", kProxyOnlyHost});
  zk::test::NginxServer stranger(dir_.file("www"), {true, "", kProxyOnlyHost});
  Product product = servedProduct();
  product.downloadUrl = behindProxy(secure.url("/lumivo/LumivoSetup.exe"));
  const Outcome outcome = run("untrusted", {"--unattended", "--accept-license"}, product, kClockSpeed,
                              proxiedEnvironment(proxy.url(), false, stranger.caBundlePath()));
  EXPECT_EQ(outcome.code, 10) << outcome.output;
  EXPECT_NE(proxy.accessLog().find("CONNECT " + std::string(kProxyOnlyHost) + ":" + std::to_string(secure.port())),
            std::string::npos)
      << proxy.accessLog();
  EXPECT_EQ(zk::test::fileSize(dir_.file("untrusted/programs/Zendrik/Zendrik Lumivo/Lumivo_NetFrameCheck.exe")), -1);
}

// A proxy that refuses every request, and one that is not there at all: the
// run ends with the failure to reach the download server, it does not wait.
TEST_F(ProxiedRun, AProxyThatRefusesEndsTheRunWithAFailure) {
  zk::test::SquidProxy refusing({{kProxyOnlyHost}, true});
  const struct {
    const char* name;
    std::string proxyUrl;
  } cases[] = {
      {"refusing", refusing.url()},
      {"absent", zk::test::unreachableUrl()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Product product = servedProduct();
    product.downloadUrl = behindProxy(nginx_->url("/lumivo/LumivoSetup.exe"));
    const Outcome outcome =
        run(c.name, {"--unattended", "--accept-license"}, product, kClockSpeed, proxiedEnvironment(c.proxyUrl, false));
    EXPECT_EQ(outcome.code, 10) << outcome.output;
    EXPECT_NE(outcome.output.find("(exit code 10)"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("the download went through the proxy " + c.proxyUrl), std::string::npos)
        << outcome.output;
  }
  EXPECT_NE(refusing.accessLog().find("TCP_DENIED/403"), std::string::npos) << refusing.accessLog();
}

} // namespace
