#include "config_fixture.h"

#include <cstdlib>
#include <easylogging++.h>
#include <sstream>

#include "platform/file_system.h"
#include "report/log_setup.h"
#include "support/std_regex.h"
#include "support/test_files.h"

namespace zk::configtest {

namespace {

// Sets the line order of both descriptions. A name added here also needs an entry in valuesOf,
// since describeValues uses at(), which throws on a missing key.
constexpr const char* kFieldNames[] = {
    "configState",    "configSource",     "fileSize",    "downloaderId", "softwareId",      "siteId",     "languageId",
    "softwareName",   "softwareVersion",  "downloadUrl", "md5",          "processName",     "installUrl", "bannerUrl",
    "licensefileUrl", "extraDownloadUrl", "urlList",     "md5Extra",     "cnetDownloadUrl",
};

std::string joined(const std::vector<std::string>& list) {
  std::string text;
  // The separator depends on the text so far, not on the position: "a", "b" gives "a | b", but an
  // empty first item leaves no trace.
  for (const std::string& item : list) text += (text.empty() ? "" : " | ") + item;
  return text;
}

std::string describeValues(const std::map<std::string, std::string>& values) {
  std::string text;
  for (const char* name : kFieldNames) text += std::string(name) + "=" + values.at(name) + "\n";
  return text;
}

std::map<std::string, std::string> valuesOf(const zk::installer::CConfigure& c) {
  return {
      {"configState", std::to_string(c.configState())},
      {"configSource", std::to_string(c.configSource())},
      {"fileSize", std::to_string(c.fileSize())},
      {"downloaderId", std::to_string(c.downloaderId())},
      {"softwareId", std::to_string(c.softwareId())},
      {"siteId", std::to_string(c.siteId())},
      {"languageId", std::to_string(c.languageId())},
      {"softwareName", c.softwareName()},
      {"softwareVersion", c.softwareVersion()},
      {"downloadUrl", c.downloadUrl()},
      {"md5", c.md5()},
      {"processName", c.processName()},
      {"installUrl", c.installUrl()},
      {"bannerUrl", c.bannerUrl()},
      {"licensefileUrl", c.licensefileUrl()},
      {"extraDownloadUrl", c.extraDownloadUrl()},
      {"urlList", joined(c.urlList())},
      {"md5Extra", c.md5Extra()},
      {"cnetDownloadUrl", c.cnetDownloadUrl()},
  };
}

} // namespace

// dir_ is declared before temp_, so the folder exists when this path is formed from it.
ConfigTest::ConfigTest() : temp_(dir_.file("tmp") + "/") {
  if (!platform::createFolders(temp_)) throw std::runtime_error("cannot make " + temp_);
  useTestTemp();
}

// Runs before the members are destroyed, so the logger leaves the test's file while dir_ still
// exists.
ConfigTest::~ConfigTest() { report::applyLibraryDefaultLog(); }

void ConfigTest::useTestTemp() { tmpdir_.set("TMPDIR", temp_); }

void ConfigTest::captureLog() {
  // A new file each time: the library keeps a file open once it wrote to it.
  logFile_ = dir_.file("log/installer-" + std::to_string(++logFiles_) + ".log");
  platform::createFolders(dir_.file("log"));
  el::Configurations configuration = report::installerLogConfiguration(logFile_);
  configuration.set(el::Level::Info, el::ConfigurationType::ToStandardOutput, "false");
  el::Loggers::reconfigureLogger("default", configuration);
}

std::vector<std::string> ConfigTest::loggedMessages() const {
  // The whole line must match and group 1 is the message, so a message containing a line break
  // fails the test at its second line.
  static const std::regex line(R"(^\d{4}-\d{2}-\d{2} [\d:]{8},\d{3}--\[Thread\]\(\d+\) (.*)$)");
  std::vector<std::string> messages;
  std::istringstream in(test::readFile(logFile_));
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    if (std::regex_match(text, match, line)) {
      messages.push_back(match[1]);
    } else {
      ADD_FAILURE() << "not an installer log line: " << text;
    }
  }
  return messages;
}

// The base class is complete here, so dir_ is ready for the services, which must exist before the
// settings can point at them.
ConfigServerTest::ConfigServerTest() : services_(dir_) { useServicesForSettings(); }

void ConfigServerTest::useServicesForSettings() const { services_.useForSettings(dir_.file("registry")); }

zk::installer::CConfigure::LabelLookup lookupOf(std::map<std::string, std::string> labels) {
  // The lookup owns its table, so it may outlive the caller's map. A label with empty text is
  // returned as an empty string, distinct from an absent one.
  return [labels = std::move(labels)](std::string_view name) -> std::optional<std::string> {
    const auto found = labels.find(std::string(name));
    if (found == labels.end()) return std::nullopt;
    return found->second;
  };
}

std::string describe(const zk::installer::CConfigure& configuration) { return describeValues(valuesOf(configuration)); }

std::string describeDefault(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::map<std::string, std::string> values;
  // Every field gets an entry first, which lets the count below recognise unknown names and at()
  // succeed for all.
  for (const char* name : kFieldNames) values[name] = "";
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"configState", "1"},
           {"configSource", "0"},
           {"fileSize", "0"},
           {"downloaderId", "46"},
           {"softwareId", "0"},
           {"siteId", "102"},
           {"languageId", "1033"},
       }) {
    values[name] = value;
  }
  // Changes apply in order over the defaults, so the last of two entries for one name wins.
  for (const auto& [name, value] : changes) {
    if (values.count(name) == 0) ADD_FAILURE() << "no field " << name;
    values[name] = value;
  }
  return describeValues(values);
}

std::string tracePair(int result) {
  return "===before GetDownloaderInfo\nGetDownloaderInfo from server -- " + std::to_string(result) + "\n";
}

const std::vector<std::pair<std::string, std::string>>& shippedPackageFields() {
  // The urlList value must use the separator that joined writes. Fields left out, such as siteId,
  // keep the value describeDefault gives them.
  static const std::vector<std::pair<std::string, std::string>> fields = {
      {"configState", "2"},
      {"configSource", "2"},
      {"fileSize", "1435451"},
      {"softwareId", "301"},
      {"softwareName", "Zendrik Lumivo"},
      {"softwareVersion", "5.0.0.0"},
      {"downloadUrl", "http://dl.zendrik.example/download/ZendrikSetup_en.exe"},
      {"processName", "Lumivo_NetFrameCheck.exe"},
      {"extraDownloadUrl", "http://www.zendrik.example/download/ZendrikSetup_en.exe"},
      {"urlList",
       "http://dl.zendrik.example/download/ZendrikSetup_en.exe | "
       "http://www.zendrik.example/download/ZendrikSetup_en.exe"},
  };
  return fields;
}

} // namespace zk::configtest
