#include "flow_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "installer/configure.h"
#include "installer/work_folder.h"
#include "kit/embedded_package.h"
#include "report/user_log.h"
#include "support/child_process.h"
#include "support/maker_skin.h"
#include "support/test_files.h"

namespace zk::flowtest {

void RecordingWindow::ShowMessageBox(ui::MessageKind kind, const std::string& detail) {
  std::lock_guard lock(mutex_);
  kinds_.push_back(static_cast<int>(kind));
  details_.push_back(detail);
  steps_.push_back("box " + std::to_string(static_cast<int>(kind)));
}

void RecordingWindow::ShowInstallFailed() {
  {
    std::lock_guard lock(mutex_);
    steps_.emplace_back("failed page");
  }
  InstallUIMainWnd::ShowInstallFailed();
}

void RecordingWindow::StopSlideShow() {
  {
    std::lock_guard lock(mutex_);
    steps_.emplace_back("slides stopped");
  }
  InstallUIMainWnd::StopSlideShow();
}

void RecordingWindow::ShowProgress(float percent) {
  {
    // The lock ends before the base call: the mutex is not recursive, so a base class that came
    // back to this object on the same thread would deadlock.
    std::lock_guard lock(mutex_);
    progress_.push_back(percent);
  }
  InstallUIMainWnd::ShowProgress(percent);
}

std::vector<int> RecordingWindow::messageKinds() {
  std::lock_guard lock(mutex_);
  return kinds_;
}

std::vector<std::string> RecordingWindow::messageDetails() {
  std::lock_guard lock(mutex_);
  return details_;
}

std::vector<std::string> RecordingWindow::pageSteps() {
  std::lock_guard lock(mutex_);
  return steps_;
}

std::vector<float> RecordingWindow::progressValues() {
  std::lock_guard lock(mutex_);
  return progress_;
}

void RecordingEvents::postEvent(const std::string& category, const std::string& action, const std::string& label) {
  std::lock_guard lock(mutex_);
  events_.push_back(category + "/" + action + "/" + label);
}

std::vector<std::string> RecordingEvents::all() {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> RecordingEvents::only(const std::vector<std::string>& actions) {
  std::vector<std::string> chosen;
  for (const std::string& event : all()) {
    const size_t first = event.find('/');
    // For "DownloaderInfo/UrlUsed/1" the slashes are at 14 and 22, so 7 characters from 15 give
    // "UrlUsed". Later slashes belong to the label and do no harm.
    const std::string action = event.substr(first + 1, event.find('/', first + 1) - first - 1);
    if (std::find(actions.begin(), actions.end(), action) != actions.end()) chosen.push_back(event);
  }
  return chosen;
}

void RecordingEvents::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

FlowTest::FlowTest() {
  const std::string www = dir_.file("www");
  for (const char* location : {"lumivo", "slow", "dl.files", "half", "full", "head-only"}) {
    std::filesystem::create_directories(www + "/" + location);
    std::filesystem::copy_file(ZK_FAKE_SETUP_PATH, www + "/" + location + "/LumivoSetup.exe");
  }
  std::filesystem::create_directories(dir_.file("tmp"));
  // Taken from the source file, so it fits the served copies only while a test leaves them
  // unchanged.
  setupMd5_ = test::md5OfFile(ZK_FAKE_SETUP_PATH);
  nginx_ = std::make_unique<test::NginxServer>(
      www, test::NginxOptions{false,
                              "location /slow/ { limit_rate 16k; }\n"
                              "location /half/ { limit_rate 256k; }\n"
                              "location /full/ { limit_rate 512k; }\n"
                              // Sizes are told, bodies refused: a source that starts but delivers nothing.
                              "location /head-only/ { limit_except HEAD { deny all; } }"});

  // The web-page opener writes what it was asked to open.
  const std::string opener = dir_.file("opener");
  std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> '" << dir_.file("opened.txt") << "'\n";
  // A file made by a stream has no execute permission, and the opener has to be started as a
  // program.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

  services_.useForSettings(dir_.file("registry"));
  // Put back when the test ends, so that the next test's folder is made
  // where this one's was made.
  tmpdir_.set("TMPDIR", dir_.file("tmp"));
  // These stay set after the test; the next fixture overwrites them with its own paths.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"ZK_PROGRAM_FILES", dir_.file("programs")}, {"ZK_URL_OPENER", opener}, {"LC_ALL", "C"}}) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  // The sender exists before the window, so that the window's events reach
  // the recorder installed after it.
  report::CUserLog::instance();
  eventsInstalled_.emplace(events_);
}

// The members declared after window_ would otherwise go first, taking the event sink, clock and
// TMPDIR away from a window that still exists.
FlowTest::~FlowTest() { window_.reset(); }

// The location needs its slash at both ends: "/slow/" gives "/slow/LumivoSetup.exe".
std::string FlowTest::setupUrl(const std::string& location) const { return nginx_->url(location + "LumivoSetup.exe"); }

Product FlowTest::servedProduct() const {
  Product product;
  product.downloadUrl = setupUrl();
  product.md5 = setupMd5_;
  return product;
}

void FlowTest::openWindow(const Product& product) {
  // The answer must be in place before create, because start-up asks for it.
  services_.reply("/QueryDownloader", configurationXml(product));
  host_.setPackage(&kit::embeddedSkinPackage());
  // If a window is already open, the new one is constructed before the old one is destroyed.
  window_ = std::make_unique<RecordingWindow>();
  ASSERT_TRUE(window_->create(host_, nullptr, {"Zendrik Setup"}));
  host_.runPending();
  ASSERT_TRUE(window_->configuration()->isLoaded());
}

void FlowTest::openWindowWithPackage(const std::vector<std::pair<std::string, std::string>>& labels,
                                     const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string skin = dir_.file("skin");
  test::copySkin(ZK_SKIN_DIR, skin);
  test::setConfigurationLabels(skin, labels);
  for (const auto& [path, content] : files) std::ofstream(skin + "/" + path, std::ios::binary) << content;
  ASSERT_EQ(test::runProgram({ZK_SKIN_PACK_PATH, skin, dir_.file("skin.zip")}), 0);
  package_ = std::make_unique<kit::SkinPackage>();
  ASSERT_EQ(package_->openFile(dir_.file("skin.zip")), kit::PackageResult::ok);

  services_.fail("/QueryDownloader", "status500");
  host_.setPackage(package_.get());
  window_ = std::make_unique<RecordingWindow>();
  ASSERT_TRUE(window_->create(host_, nullptr, {"Zendrik Setup"}));
  host_.runPending();
  ASSERT_EQ(window_->configuration()->configSource(), zk::installer::CConfigure::SOURCE_PACKAGE);
}

int FlowTest::runInstallation() {
  std::atomic<bool> done{false};
  int result = 0;
  std::thread flow([&] {
    // The plain int is written before done is set and returned only after the join, so it needs no
    // lock.
    result = installer::InstallUIMainWnd::InstallThreadFunc(window_.get());
    done = true;
  });
  const bool ended = host_.runUntil([&] { return done.load(); });
  // Joined even when the wait gave up, because the thread uses this function's locals by
  // reference.
  flow.join();
  // Runs what the thread posted last, so the tests see the window in its final state.
  host_.runPending();
  EXPECT_TRUE(ended) << "the installation did not end";
  return result;
}

std::string FlowTest::diagnosticLog() const { return test::readFile(window_->workFolder()->diagnosticLogPath()); }

std::string FlowTest::openedPages() const { return test::readFile(dir_.file("opened.txt")); }

} // namespace zk::flowtest
