// GCC 12 with -fsanitize=address reports std::regex internals as maybe
// uninitialised (a false positive of the compiler, not of this file). clang
// has no such warning and would warn about the unknown name.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "report/log_setup.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "support/std_regex.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::report::configureInstallerLog;
using zk::test::TempDir;

// "2026-12-15 04:03:09,834--[Thread](140213) message"
const std::regex kInstallerLine(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3}--\[Thread\]\((\d+)\) (.*)$)");

// Checks the easylogging++ setup of an installer run: the paths it derives, the configuration it
// builds, and the lines that then reach the log file and standard output. Most tests install a
// configuration, collect what std::cout prints through a swapped stream buffer, log a few lines
// and compare both outputs with the expected format. The logger's configuration belongs to the
// whole process and outlives a test, so the fixture puts the library defaults back after each one.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Catches what the log writes to standard output for the life of the object.
class StandardOutputCapture {
public:
  // captured_ must stay declared before previous_: members are built in that order, and this
  // initialiser already uses the buffer of captured_. The call returns the buffer it replaces.
  StandardOutputCapture() : previous_(std::cout.rdbuf(captured_.rdbuf())) {}
  // Runs before captured_ is destroyed, so std::cout never points at a buffer that is gone.
  ~StandardOutputCapture() { std::cout.rdbuf(previous_); }
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;
  std::string text() const { return captured_.str(); }

private:
  std::ostringstream captured_;
  // Not owned; only kept to be put back.
  std::streambuf* previous_;
};

class LogSetup : public ::testing::Test {
protected:
  // TearDown comes before the members are destroyed, so the defaults are back while dir_ still
  // exists.
  void TearDown() override { zk::report::applyLibraryDefaultLog(); }
  TempDir dir_;
};

TEST_F(LogSetup, InfoLinesReachFileAndStandardOutputInTheInstallerFormat) {
  // Traced: setup.exe with version 2.4.0 becomes setup2.4.0.exe, then the product folder goes in
  // front and .log behind. The slash already at the end of the folder is not doubled.
  const std::string logFile = zk::report::logFilePath(
      dir_.path() + "/", "Zendrik", zk::report::setupFileNameFor("http://dl.zendrik.example/a/setup.exe", "2.4.0"));
  ASSERT_EQ(logFile, dir_.path() + "/Zendrik/setup2.4.0.exe.log");
  StandardOutputCapture output;
  ASSERT_TRUE(configureInstallerLog(logFile));

  const std::string setupFile = "/srv/Apps/Zendrik/setup2.4.0.exe";
  LOG(INFO) << " [Download File Path]: " << setupFile;
  // A thread of its own gives the second line a different thread id; joining at once fixes the
  // order of the lines.
  std::thread([] { LOG(INFO) << " [Speed]: " << 1024; }).join();
  LOG(WARNING) << " a warning";

  // The log is still open here, so the lines must have been flushed by the time they are read. The
  // warning is absent, which leaves two lines here against three on standard output.
  const std::vector<std::string> lines = linesOf(zk::test::readFile(logFile));
  ASSERT_EQ(lines.size(), 2u) << zk::test::readFile(logFile);
  std::smatch first, second;
  ASSERT_TRUE(std::regex_match(lines[0], first, kInstallerLine)) << lines[0];
  ASSERT_TRUE(std::regex_match(lines[1], second, kInstallerLine)) << lines[1];
  // The leading blank belongs to the message. The format puts another one before %msg, and
  // kInstallerLine consumes that outside the group.
  EXPECT_EQ(first[2], " [Download File Path]: /srv/Apps/Zendrik/setup2.4.0.exe");
  EXPECT_EQ(second[2], " [Speed]: 1024");
  EXPECT_NE(first[1], second[1]) << "each line names its own thread";

  // Standard output gets the same INFO lines; other levels keep the library's
  // format and write no file.
  const std::vector<std::string> printed = linesOf(output.text());
  ASSERT_EQ(printed.size(), 3u) << output.text();
  EXPECT_EQ(printed[0], lines[0]);
  EXPECT_EQ(printed[1], lines[1]);
  EXPECT_TRUE(
      std::regex_match(printed[2], std::regex(R"(^\d{4}-\d{2}-\d{2} [\d:]{8},\d{3} WARNING \[default\]  a warning$)")))
      << printed[2];
}

TEST_F(LogSetup, ConfigurationFollowsTheLibraryDefaultsWithTheInstallersInfoSettings) {
  el::Configurations configuration = zk::report::installerLogConfiguration("/var/tmp/Zendrik/setup1.exe.log");
  using el::ConfigurationType;
  using el::Level;
  const struct {
    Level level;
    ConfigurationType type;
    const char* value;
  } cases[] = {
      {Level::Info, ConfigurationType::Format, "%datetime--[Thread](%thread) %msg"},
      {Level::Info, ConfigurationType::Enabled, "true"},
      {Level::Info, ConfigurationType::ToStandardOutput, "true"},
      {Level::Info, ConfigurationType::ToFile, "true"},
      {Level::Info, ConfigurationType::Filename, "/var/tmp/Zendrik/setup1.exe.log"},
      {Level::Global, ConfigurationType::Format, "%datetime %level [%logger] %msg"},
      {Level::Warning, ConfigurationType::Format, "%datetime %level [%logger] %msg"},
      {Level::Debug, ConfigurationType::Format, "%datetime %level [%logger] [%user@%host] [%func] [%loc] %msg"},
      {Level::Error, ConfigurationType::Format, "%datetime %level [%logger] %msg"},
      {Level::Fatal, ConfigurationType::Format, "%datetime %level [%logger] %msg"},
      {Level::Verbose, ConfigurationType::Format, "%datetime %level-%vlevel [%logger] %msg"},
      {Level::Trace, ConfigurationType::Format, "%datetime %level [%logger] [%func] [%loc] %msg"},
      {Level::Global, ConfigurationType::Enabled, "true"},
      {Level::Global, ConfigurationType::ToFile, "true"},
      {Level::Global, ConfigurationType::ToStandardOutput, "true"},
      {Level::Global, ConfigurationType::SubsecondPrecision, "3"},
      {Level::Global, ConfigurationType::PerformanceTracking, "true"},
      {Level::Global, ConfigurationType::MaxLogFileSize, "0"},
      {Level::Global, ConfigurationType::LogFlushThreshold, "0"},
  };
  for (const auto& c : cases) {
    const el::Configuration* entry = configuration.get(c.level, c.type);
    const std::string shown = std::string(el::LevelHelper::convertToString(c.level)) + " " +
                              el::ConfigurationTypeHelper::convertToString(c.type);
    // Has to stop the test, because the next line dereferences the entry.
    ASSERT_NE(entry, nullptr) << shown;
    EXPECT_EQ(entry->value(), c.value) << shown;
  }
  // Without a product configuration no level names a real file.
  el::Configurations defaults = zk::report::libraryDefaultLogConfiguration();
  // With this name, lines directed to a file are discarded by the system.
  EXPECT_EQ(defaults.get(Level::Info, ConfigurationType::Filename)->value(), "/dev/null");
  EXPECT_EQ(defaults.get(Level::Info, ConfigurationType::Format)->value(), "%datetime %level [%logger] %msg");
}

TEST_F(LogSetup, WithoutAProductConfigurationLinesKeepTheLibraryFormat) {
  StandardOutputCapture output;
  zk::report::applyLibraryDefaultLog();
  LOG(INFO) << " [Config]: not loaded";
  EXPECT_TRUE(std::regex_match(
      output.text(), std::regex(R"(^\d{4}-\d{2}-\d{2} [\d:]{8},\d{3} INFO \[default\]  \[Config\]: not loaded\n$)")))
      << output.text();
  // This is the library's own default file name, relative to the working directory; a file by that
  // name would mean the default had not been replaced.
  EXPECT_FALSE(zk::platform::fileExists("myeasylog.log"));
}

TEST(LogPath, SetupFileNameAndLogFilePath) {
  const struct {
    const char* url;
    const char* version;
    const char* setupFile;
  } names[] = {
      {"http://dl.zendrik.example/a/setup.exe", "2.4.0", "setup2.4.0.exe"},
      {"http://dl.zendrik.example/ProductSetup_en.exe", "5.0.0.0", "ProductSetup_en5.0.0.0.exe"},
      {"http://dl.zendrik.example/files/ProductSetup", "1.2", "ProductSetup1.2.exe"},
      {"http://dl.zendrik.example/v1.5/setup", "3", "setup3.exe"},
      {"http://dl.zendrik.example/pack.tar.gz", "1", "pack.tar1.exe"},
      {"setup.exe", "7", "setup7.exe"},
      {"http://dl.zendrik.example/", "1", "1.exe"},
  };
  // The version goes before the last extension of the last path segment, and the result ends in
  // .exe: pack.tar.gz with 1 gives pack.tar1.exe. The dot in the folder v1.5 does not count, and a
  // URL ending in a slash leaves only the version, 1.exe.
  for (const auto& c : names) EXPECT_EQ(zk::report::setupFileNameFor(c.url, c.version), c.setupFile) << c.url;

  const struct {
    const char* temp;
    const char* product;
    const char* setupFile;
    const char* path;
  } paths[] = {
      {"/tmp/", "Zendrik", "setup2.4.0.exe", "/tmp/Zendrik/setup2.4.0.exe.log"},
      {"/var/tmp/user/", "Zendrik Pro", "ProductSetup_en5.0.0.0.exe",
       "/var/tmp/user/Zendrik Pro/ProductSetup_en5.0.0.0.exe.log"},
      {"/tmp", "Zendrik", "s1.exe", "/tmp/Zendrik/s1.exe.log"},
  };
  // The temporary folder may come with or without its final slash; /tmp and /tmp/ both lead to
  // /tmp/Zendrik/.
  for (const auto& c : paths) EXPECT_EQ(zk::report::logFilePath(c.temp, c.product, c.setupFile), c.path) << c.path;
}

TEST_F(LogSetup, LinesOfManyThreadsStayWhole) {
  // Nothing in the test creates the Zendrik folder, so success also means that the setup made it.
  const std::string logFile = dir_.file("Zendrik/setup1.exe.log");
  ASSERT_TRUE(configureInstallerLog(logFile));
  constexpr int kThreads = 8;
  constexpr int kLines = 250;
  constexpr size_t kPayload = 2000;
  {
    // Keeps 2000 lines of about 2000 characters out of the test's own output. The block ends the
    // capture before the assertions start.
    StandardOutputCapture output;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([t] {
        // Each writer repeats one letter, 'a' for writer 0 up to 'h' for writer 7, so a stray
        // piece of another writer's line shows up.
        const std::string payload(kPayload, static_cast<char>('a' + t));
        for (int i = 0; i < kLines; ++i) LOG(INFO) << " T" << t << " #" << i << " " << payload;
      });
    }
    // Joining inside the block matters: no thread may still be printing when the capture puts the
    // old buffer back.
    for (auto& writer : writers) writer.join();
  }

  const std::vector<std::string> lines = linesOf(zk::test::readFile(logFile));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  std::map<int, std::string> threadOf; // writer -> its %thread text
  // The line number expected next from each writer.
  std::vector<int> next(kThreads, 0);
  const std::regex message(R"(^ T(\d) #(\d+) ([a-z]+)$)");
  for (const std::string& line : lines) {
    std::smatch whole, parts;
    ASSERT_TRUE(std::regex_match(line, whole, kInstallerLine)) << line.substr(0, 120);
    // A named copy, because the matches in parts point into the string that was searched.
    const std::string text = whole[2];
    ASSERT_TRUE(std::regex_match(text, parts, message)) << text.substr(0, 120);
    const int t = std::stoi(parts[1]);
    // Guards the index into next below.
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(parts[3], std::string(kPayload, static_cast<char>('a' + t)));
    // Each writer's lines arrive in its order, all under one thread id.
    EXPECT_EQ(std::stoi(parts[2]), next[t]++);
    // emplace keeps the entry of a writer already seen, so known holds the id from that writer's
    // first line and later lines are compared with it.
    const auto [known, added] = threadOf.emplace(t, whole[1]);
    EXPECT_EQ(known->second, whole[1]);
  }
  EXPECT_EQ(threadOf.size(), static_cast<size_t>(kThreads));
}

TEST_F(LogSetup, AnUnwritableLogFileCostsOnlyTheFile) {
  // A plain file where a folder is needed: no folder can be created beneath it, whatever rights
  // the test runs with.
  ASSERT_TRUE(zk::platform::writeFileAtomically(dir_.file("plain-file"), "x"));
  ASSERT_TRUE(zk::platform::createFolders(dir_.file("a-folder.log")));
  const struct {
    const char* what;
    std::string logFile;
  } cases[] = {
      {"its folder lies under a plain file", dir_.file("plain-file/Zendrik/setup1.exe.log")},
      {"the path is a folder", dir_.file("a-folder.log")},
  };
  for (const auto& c : cases) {
    StandardOutputCapture output;
    // False reports the lost file only; the installer format must still apply to standard output.
    EXPECT_FALSE(configureInstallerLog(c.logFile)) << c.what;
    LOG(INFO) << " still logging";
    std::smatch line;
    const std::string text = output.text();
    // A search anchored at the end looks at the last line alone, so anything printed before it
    // does not matter.
    EXPECT_TRUE(std::regex_search(text, line, std::regex(R"(\d{3}--\[Thread\]\(\d+\)  still logging\n$)")))
        << c.what << ": " << text;
  }
}

} // namespace
