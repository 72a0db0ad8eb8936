/*
 * Fills one configuration record from the server's XML reply or, failing that, from labels looked
 * up in the package. Both ways walk the same key table, build a candidate copy and pass it to
 * adopt, which alone decides whether it replaces the current content. Only then are the state and
 * source set and the download addresses added to the list. The two forms read numbers differently:
 * the server's must be whole and in range, the package's may carry trailing text. A lock guards
 * the address list, not the other fields.
 */
#include "installer/configure.h"

#include <charconv>
#include <cstdio>
#include <easylogging++.h>
#include <limits>
#include <tinyxml2.h>
#include <variant>

#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "report/report_exports.h"

namespace zk::installer {

// One row ties a name to a member of Content. The type held in the variant selects how the text is
// read: as an int, as a 64-bit number or as it stands. A new setting of these types needs only a
// new row to be loaded.
struct CConfigure::Key {
  const char* name;
  std::variant<int Content::*, std::int64_t Content::*, std::string Content::*> field;
  bool inServerForm; // Language_id comes only from the package block
};

// In the order the package block is read.
const CConfigure::Key CConfigure::kKeys[] = {
    {"Downloader_id", &Content::downloaderId, true},
    {"Software_id", &Content::softwareId, true},
    {"Site_id", &Content::siteId, true},
    {"Language_id", &Content::languageId, false},
    {"Software_name", &Content::softwareName, true},
    {"Software_version", &Content::softwareVersion, true},
    {"Process_name", &Content::processName, true},
    {"Install_url", &Content::installUrl, true},
    {"Download_url", &Content::downloadUrl, true},
    {"Extra_download_url", &Content::extraDownloadUrl, true},
    {"Banner_url", &Content::bannerUrl, true},
    {"Licensefile_url", &Content::licensefileUrl, true},
    {"Md5", &Content::md5, true},
    {"Filesize", &Content::fileSize, true},
    {"Md5_extra", &Content::md5Extra, true},
    {"Cnet_download_url", &Content::cnetDownloadUrl, true},
};

namespace {

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The server form's numbers: the whole text (blanks around it allowed) is
// one decimal number within the field's range.
template <class T> bool wholeNumber(std::string_view text, T& value) {
  while (!text.empty() && isXmlBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlBlank(text.back())) text.remove_suffix(1);
  // from_chars takes no plus sign, so one is dropped here: "+5" reads as 5. "+-5" keeps its plus
  // and is refused, where dropping it would have let -5 through.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  T parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // Text left over after the digits fails too, so "12a" is refused. On failure value is untouched,
  // and the caller's earlier number stays.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

// The package form's numbers, read the way atoi reads them.
template <class T> T leadingNumber(std::string_view text) {
  // Skips blanks, takes one sign and stops at the first character that is no digit: " -12abc"
  // gives -12, "abc" gives 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  T value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const T digit = text[i] - '0';
    // Negative numbers are built downwards from 0, because the lowest value of T has no positive
    // counterpart to negate.
    if (negative) {
      if (value < (std::numeric_limits<T>::min() + digit) / 10) return std::numeric_limits<T>::min();
      value = value * 10 - digit;
    } else {
      // Tested before multiplying, since signed overflow is undefined. For a 32-bit int at
      // 214748364, a next digit 7 gives exactly 2147483647, while 8 exceeds the limit of 214748363
      // and returns the maximum; the digits after it are not read.
      if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::numeric_limits<T>::max();
      value = value * 10 + digit;
    }
  }
  return value;
}

bool holdsSeparator(const std::string& text) { return text.find_first_of("/\\") != std::string::npos; }

} // namespace

// The client was made by CreateExportObj, so it goes back through DestroyExportObj instead of
// delete.
void CConfigure::WebLogRelease::operator()(zk::report::IWebLog* client) const { DestroyExportObj(client); }

// The three ids are parameters of the server query, so they must be in place before the first
// load.
CConfigure::CConfigure(int downloaderId, int languageId, int siteId) : webLog_(CreateExportObj()) {
  content_.downloaderId = downloaderId;
  content_.languageId = languageId;
  content_.siteId = siteId;
}

CConfigure::~CConfigure() = default;

int CConfigure::load(const LabelLookup& labels) {
  loadFromServer();
  // The package is read only when no server reply was adopted; its loading starts by clearing what
  // is there.
  if (configState_ != CONFIG_LOADED) loadFromFile(labels);
  return configState_ == CONFIG_LOADED ? 1 : 0;
}

int CConfigure::loadFromServer() {
  // Stops at the first adopted reply. A failed request, unreadable XML and a rejected
  // configuration each use up one attempt. If the configuration is already loaded, no request is
  // made.
  for (int attempt = 0; attempt < kServerAttempts && configState_ != CONFIG_LOADED; ++attempt) {
    GetDownloaderInfo();
    loadFromXML();
  }
  return configState_ == CONFIG_LOADED ? 1 : 0;
}

std::string CConfigure::traceFilePath() {
  const std::string folder = zk::platform::tempFolder();
  return folder.empty() ? std::string() : folder + kTraceFileName;
}

int CConfigure::GetDownloaderInfo() {
  const std::string tracePath = traceFilePath();
  // Without the trace file the request is made all the same.
  FilePtr trace(tracePath.empty() ? nullptr : zk::platform::openForAppend(tracePath));
  if (trace) {
    std::fputs("===before GetDownloaderInfo\n", trace.get());
    // Flushed before the request, so the line is in the file even if the process ends during the
    // call.
    std::fflush(trace.get());
  }
  // The previous reply dies with the next request.
  serverReply_ = nullptr;
  const char* reply = nullptr;
  const int result =
      webLog_ ? webLog_->QueryDownloader(&reply, content_.downloaderId, content_.languageId, content_.siteId) : -1;
  if (trace) {
    std::fprintf(trace.get(), "GetDownloaderInfo from server -- %d\n", result);
    std::fflush(trace.get());
  }
  // This pointer is the only sign of success, since the method returns 1 either way; null makes
  // loadFromXML fail the attempt.
  serverReply_ = result == 0 ? reply : nullptr;
  return 1;
}

int CConfigure::loadFromXML() {
  tinyxml2::XMLDocument document;
  const tinyxml2::XMLElement* root = nullptr;
  // The document copies the text it parses, and root points into the document, so root is valid
  // only within this method.
  if (serverReply_ != nullptr && document.Parse(serverReply_) == tinyxml2::XML_SUCCESS) root = document.RootElement();
  if (root == nullptr) {
    configState_ = CONFIG_NOT_LOADED;
    return 0;
  }

  // Starting from the current content keeps the value of every element the reply leaves out, such
  // as the ids given to the constructor. Working on a copy keeps a rejected reply from changing
  // anything.
  Content candidate = content_;
  for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string_view name = element->Name();
    for (const Key& key : kKeys) {
      // Names must match exactly. A Language_id in the reply is passed over, so the language asked
      // for stays.
      if (!key.inServerForm || name != key.name) continue;
      const char* text = element->GetText();
      // GetText gives null for an element without text. Read as "", it empties a text field but
      // leaves a number as it was, because wholeNumber refuses it.
      const std::string_view value = text != nullptr ? text : "";
      if (const auto* number = std::get_if<int Content::*>(&key.field)) {
        wholeNumber(value, candidate.**number);
      } else if (const auto* number64 = std::get_if<std::int64_t Content::*>(&key.field)) {
        wholeNumber(value, candidate.**number64);
      } else {
        candidate.*std::get<std::string Content::*>(key.field) = value;
      }
      break;
    }
  }
  if (!adopt(candidate, "XML")) {
    configState_ = CONFIG_NOT_LOADED;
    return 0;
  }
  configState_ = CONFIG_LOADED;
  configSource_ = SOURCE_SERVER;
  appendConfiguredUrls();
  return 1;
}

int CConfigure::loadFromFile(const LabelLookup& labels) {
  // Also empties the address list, including addresses added through appendUrl before this call.
  clearContent();
  Content candidate = content_;
  for (const Key& key : kKeys) {
    std::optional<std::string> found;
    if (labels) found = labels(key.name);
    // A label that is not found reads as empty text. Unlike in the server form, it still
    // overwrites the field, with 0 or an empty string, and that includes the ids.
    const std::string value = found.value_or(std::string());
    if (const auto* number = std::get_if<int Content::*>(&key.field)) {
      candidate.** number = labelInt(value);
    } else if (const auto* number64 = std::get_if<std::int64_t Content::*>(&key.field)) {
      candidate.** number64 = labelInt64(value);
    } else {
      candidate.*std::get<std::string Content::*>(key.field) = value;
    }
  }
  // On rejection the state stays CONFIG_NOT_LOADED, as clearContent set it.
  if (!adopt(candidate, "File")) return 0;
  configState_ = CONFIG_LOADED;
  configSource_ = SOURCE_PACKAGE;
  appendConfiguredUrls();
  return 1;
}

bool CConfigure::adopt(const Content& candidate, const char* from) {
  // These texts become folder and file names (and a registry key name); a
  // separator or a dot name would lead outside the folders they are meant
  // to name, and an empty name would make the installer work in the parent
  // folder itself.
  const bool installs =
      !candidate.downloadUrl.empty() || !candidate.extraDownloadUrl.empty() || !candidate.cnetDownloadUrl.empty();
  const struct {
    const char* key;
    const std::string& value;
    bool wholeName; // the text is a whole folder or file name
  } names[] = {
      {"Software_name", candidate.softwareName, true},
      {"Process_name", candidate.processName, true},
      {"Software_version", candidate.softwareVersion, false},
  };
  // The first problem found rejects the whole candidate, and content_ is assigned only after all
  // three names pass. Software_version is checked for separators alone, so it may be empty.
  for (const auto& name : names) {
    const char* problem = nullptr;
    if (holdsSeparator(name.value)) {
      problem = " holds a path separator";
    } else if (name.wholeName && (name.value == "." || name.value == "..")) {
      problem = " names a folder of its own";
    } else if (name.wholeName && name.value.empty() && installs) {
      problem = " is empty though the configuration names a download address";
    } else if (name.wholeName && name.value.find('"') != std::string::npos) {
      // The product starts from a command that quotes its path.
      problem = " holds a double quote";
    }
    if (problem != nullptr) {
      LOG(INFO) << " [Configure Rejected]: " << from << " " << name.key << " \"" << name.value << "\"" << problem;
      return false;
    }
  }
  content_ = candidate;
  return true;
}

// Download_url goes in before Extra_download_url, behind anything already in the list. Duplicates
// are kept, and Cnet_download_url is not added.
void CConfigure::appendConfiguredUrls() {
  const std::lock_guard lock(urlListLock_);
  if (!content_.downloadUrl.empty()) urlList_.push_back(content_.downloadUrl);
  if (!content_.extraDownloadUrl.empty()) urlList_.push_back(content_.extraDownloadUrl);
}

int CConfigure::clearContent() {
  // The downloader, site and language ids are kept.
  content_.fileSize = 0;
  content_.softwareId = 0;
  configState_ = CONFIG_NOT_LOADED;
  configSource_ = SOURCE_NONE;
  for (std::string* text :
       {&content_.softwareName, &content_.softwareVersion, &content_.downloadUrl, &content_.md5, &content_.processName,
        &content_.installUrl, &content_.bannerUrl, &content_.licensefileUrl}) {
    text->clear();
  }
  const std::lock_guard lock(urlListLock_);
  urlList_.clear();
  return 1;
}

void CConfigure::printContent() const {
  switch (configSource_) {
  case SOURCE_PACKAGE: LOG(INFO) << " Configure Load From File! "; break;
  case SOURCE_SERVER: LOG(INFO) << " Configure Load From XML! "; break;
  default: LOG(INFO) << " Configure Load From Nothing! "; break;
  }
  LOG(INFO) << " [File ContentLength]: " << content_.fileSize;
  LOG(INFO) << " [Downloader Id]: " << content_.downloaderId;
  LOG(INFO) << " [SoftWare Id]: " << content_.softwareId;
  LOG(INFO) << " [Site Id]: " << content_.siteId;
  LOG(INFO) << " [Language Id]: " << content_.languageId;
  LOG(INFO) << " [Software Name]: " << content_.softwareName;
  LOG(INFO) << " [Software Version]: " << content_.softwareVersion;
  LOG(INFO) << " [Remote Path]: " << content_.downloadUrl;
  LOG(INFO) << " [MD5 String]: " << content_.md5;
  LOG(INFO) << " [Process Name]: " << content_.processName;
  LOG(INFO) << " [Install Url]: " << content_.installUrl;
  LOG(INFO) << " [Banner Url]: " << content_.bannerUrl;
  LOG(INFO) << " [Licensefile Url]: " << content_.licensefileUrl;
  LOG(INFO) << " [Extra Download Url]: " << content_.extraDownloadUrl;
  LOG(INFO) << " [Cnet Download Url]: " << content_.cnetDownloadUrl;
  LOG(INFO) << " [MD5 Extra String]: " << content_.md5Extra;
}

void CConfigure::appendUrl(const std::string& url) {
  const std::lock_guard lock(urlListLock_);
  urlList_.push_back(url);
}

std::vector<std::string> CConfigure::urlList() const {
  const std::lock_guard lock(urlListLock_);
  // Returns a copy made under the lock, so the caller can walk it while other threads append.
  return urlList_;
}

// The field's type sets the limit: "3000000000" becomes 2147483647 here with a 32-bit int, while
// labelInt64 keeps it whole.
int CConfigure::labelInt(std::string_view text) { return leadingNumber<int>(text); }

std::int64_t CConfigure::labelInt64(std::string_view text) { return leadingNumber<std::int64_t>(text); }

} // namespace zk::installer
