// CConfigure: the product configuration. Everything that distinguishes one
// product build of the installer from another (identifiers, product name,
// version and process name, download addresses, expected MD5 values) is read
// once at start-up, from the web-log service's QueryDownloader reply (up to
// three attempts) or else from the configuration block of the skin package
// (configure/configure.xml, whose labels are controls of the main window),
// and is read from this object by the rest of the installer.
//
// Two forms arrive:
// - the server form: an XML document whose root element (any name) has one
//   child per key, the value as its text (loadFromXML, 15 keys);
// - the package form: labels named after the keys, the value as their text
//   (loadFromFile, 16 keys, read through a LabelLookup).
//
// Names that become paths. softwareName names the work folder, the install
// subfolder and the product's uninstall key; processName is the program that
// is started in the install folder; softwareVersion is part of the setup
// file's name. A configuration whose softwareName or processName is "." or
// "..", or holds "/", "\\" or a double quote (the product starts from a
// command that quotes its path), or whose softwareVersion holds "/" or "\\",
// is refused; so is one whose softwareName or processName is empty although it
// names a download address (Download_url, Extra_download_url or
// Cnet_download_url), since such a configuration would install. A refused
// configuration is treated like a reply without one (CONFIG_NOT_LOADED, no
// field changes from the server form; the package form leaves the fields as
// clearContent left them) and the reason is logged.
//
// Texts are UTF-8; nothing throws; results are the codes given per operation.
//
// Threads: the loading operations (load, loadFromServer, GetDownloaderInfo,
// loadFromXML, loadFromFile, clearContent) and printContent run during the
// main window's initialisation, before any other thread sees the object:
// on the main thread, or loadFromServer on one thread while the main thread
// waits for it.
// After that every field is read-only and may be read from any thread, except
// urlList: the install flow appends to it (appendUrl) from its own thread,
// so it is guarded by a lock and read as a copy (urlList()).
//
// Ownership: owned by the main window for the life of the process. The
// web-log client is made with CreateExportObj at construction and released
// with DestroyExportObj when the object goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/i_web_log.h"

namespace zk::installer {

class CConfigure {
public:
  // configState
  static constexpr int CONFIG_NOT_LOADED = 1;
  static constexpr int CONFIG_LOADED = 2;
  // configSource
  static constexpr int SOURCE_NONE = 0;
  static constexpr int SOURCE_SERVER = 1;  // printed as "XML"
  static constexpr int SOURCE_PACKAGE = 2; // printed as "File"

  static constexpr int kServerAttempts = 3;
  // Trace of the server requests, in the temporary folder.
  static constexpr const char* kTraceFileName = "ZK_GetDownloaderInfo.log";

  // The text of the control called name in the main window's tree; nullopt
  // when there is no such control. With the window kit:
  //   [&core](std::string_view name) -> std::optional<std::string> {
  //     if (const auto* control = core.findControl(name)) return control->text();
  //     return std::nullopt;
  //   }
  using LabelLookup = std::function<std::optional<std::string>(std::string_view name)>;

  // Stores the three ids; every other number 0, every text empty, urlList
  // empty, CONFIG_NOT_LOADED, SOURCE_NONE; makes the web-log client (a client
  // that cannot be made makes every server attempt fail).
  CConfigure(int downloaderId, int languageId, int siteId);
  ~CConfigure();
  CConfigure(const CConfigure&) = delete;
  CConfigure& operator=(const CConfigure&) = delete;

  // The start-up load: up to kServerAttempts times, while not loaded,
  // GetDownloaderInfo then loadFromXML (no pause between attempts); then, if
  // still not loaded, loadFromFile(labels). 1 when loaded, 0 otherwise (only
  // when the package block itself is refused). Prints nothing: the caller
  // calls printContent once the diagnostic log is configured.
  int load(const LabelLookup& labels);

  // The server part of load: the attempts alone, without the package
  // block. 1 when loaded. The window run makes them on a thread of its own
  // while a small window says that it is connecting; the main thread then
  // waits for it and touches nothing of the object meanwhile.
  int loadFromServer();

  // One QueryDownloader request (downloaderId as the software id,
  // languageId, siteId); the reply becomes serverReply (null when the
  // request failed). Appends "===before GetDownloaderInfo" before it and
  // "GetDownloaderInfo from server -- <result>" after it to the trace file
  // when the file can be opened. Always 1.
  int GetDownloaderInfo();

  // Reads serverReply. 1 when it held a usable configuration (then
  // CONFIG_LOADED, SOURCE_SERVER, and downloadUrl then extraDownloadUrl
  // appended to urlList when not empty); 0 when there is no reply, it is not
  // XML, it has no root element, or its names are refused (then
  // CONFIG_NOT_LOADED and no field changes).
  // Numbers (Downloader_id, Software_id, Site_id as 32-bit, Filesize as
  // 64-bit) must be whole decimal numbers, blanks around them allowed; an
  // empty or other text keeps the field's value. Other keys replace their
  // text field. A later duplicate wins; unknown names are ignored.
  int loadFromXML();

  // clearContent, then the 16 keys from labels (an absent label gives an
  // empty text); numbers by their leading decimal digits (labelInt,
  // labelInt64). 1 with CONFIG_LOADED, SOURCE_PACKAGE and urlList as for
  // loadFromXML; 0 when the names are refused (CONFIG_NOT_LOADED,
  // SOURCE_NONE). A null lookup reads every label as absent.
  int loadFromFile(const LabelLookup& labels);

  // fileSize 0, softwareId 0, CONFIG_NOT_LOADED, SOURCE_NONE, the eight texts
  // softwareName, softwareVersion, downloadUrl, md5, processName, installUrl,
  // bannerUrl, licensefileUrl emptied, urlList emptied; the ids,
  // extraDownloadUrl, md5Extra and cnetDownloadUrl keep their values. 1.
  int clearContent();

  // The 17 INFO lines of the diagnostic log: the source line, then each
  // label followed by its value.
  void printContent() const;

  // Appends one address to urlList (the install flow's announced address).
  // Any thread.
  void appendUrl(const std::string& url);

  int configState() const { return configState_; }
  int configSource() const { return configSource_; }
  bool isLoaded() const { return configState_ == CONFIG_LOADED; }
  std::int64_t fileSize() const { return content_.fileSize; }
  int downloaderId() const { return content_.downloaderId; }
  int softwareId() const { return content_.softwareId; }
  int siteId() const { return content_.siteId; }
  int languageId() const { return content_.languageId; }
  const std::string& softwareName() const { return content_.softwareName; }
  const std::string& softwareVersion() const { return content_.softwareVersion; }
  const std::string& downloadUrl() const { return content_.downloadUrl; }
  const std::string& md5() const { return content_.md5; }
  const std::string& processName() const { return content_.processName; }
  const std::string& installUrl() const { return content_.installUrl; }
  const std::string& bannerUrl() const { return content_.bannerUrl; }
  const std::string& licensefileUrl() const { return content_.licensefileUrl; }
  const std::string& extraDownloadUrl() const { return content_.extraDownloadUrl; }
  // A copy: the install flow may append meanwhile. Any thread.
  std::vector<std::string> urlList() const;
  const std::string& md5Extra() const { return content_.md5Extra; }
  const std::string& cnetDownloadUrl() const { return content_.cnetDownloadUrl; }
  // The last QueryDownloader reply; it belongs to the web-log client and
  // stays valid until the next GetDownloaderInfo. Null when there is none.
  const char* serverReply() const { return serverReply_; }

  // A label's number: leading blanks, an optional sign, then the decimal
  // digits up to the first other character; no digits give 0; values beyond
  // the type's range are clamped. (InitWindow reads the Site_id label the
  // same way before the configuration exists.)
  static int labelInt(std::string_view text);
  static std::int64_t labelInt64(std::string_view text);

  // tempFolder() + kTraceFileName; empty when the temporary folder cannot
  // be read.
  static std::string traceFilePath();

private:
  // The fields of both forms, in the order of the configuration's record.
  struct Content {
    std::int64_t fileSize = 0;
    int downloaderId = 0;
    int softwareId = 0;
    int siteId = 0;
    int languageId = 0;
    std::string softwareName;
    std::string softwareVersion;
    std::string downloadUrl;
    std::string md5;
    std::string processName;
    std::string installUrl;
    std::string bannerUrl;
    std::string licensefileUrl;
    std::string extraDownloadUrl;
    std::string md5Extra;
    std::string cnetDownloadUrl;
  };
  struct Key;
  static const Key kKeys[];

  struct WebLogRelease {
    void operator()(zk::report::IWebLog* client) const;
  };

  // Takes candidate unless its names are refused (then logs why). from names
  // the form in the log line.
  bool adopt(const Content& candidate, const char* from);
  void appendConfiguredUrls();

  int configState_ = CONFIG_NOT_LOADED;
  int configSource_ = SOURCE_NONE;
  Content content_;
  mutable std::mutex urlListLock_;
  std::vector<std::string> urlList_; // guarded by urlListLock_
  std::unique_ptr<zk::report::IWebLog, WebLogRelease> webLog_;
  const char* serverReply_ = nullptr; // borrowed from webLog_
};

} // namespace zk::installer
