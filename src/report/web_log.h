// WebLog: the client of the web-log service (and the analytics hit's
// sender), behind IWebLog.
//
// It gives the machine an identity (a GUID kept in the registry store and a
// user id issued by the service), finds the public address and location
// (geolocation service), records usage lines, answers the configuration and
// tool queries, and posts analytics hits. Service requests are GETs of
// webLogBaseUrl + path and query (http_get.h), every value in the query
// percent-encoded (serviceRequest, query_text.h); hits are POSTs of form text
// over the object's CurlPoster (analytics_hit.h). Addresses come from the settings ZK_WEBLOG_URL,
// ZK_SERVICE_ADDRESS_URL, ZK_GEOLOCATION_URL and ZK_ANALYTICS_URL.
//
// Every operation is synchronous and answers a result code; nothing throws.
// A few progress texts go to standard output (the diagnostic console).
//
// Ownership and threads: made and released through CreateExportObj and
// DestroyExportObj (or directly, in tests). One thread at a time per object;
// the object has no lock. Objects share only the registry store and the
// client log file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system_probe.h"
#include "report/curl_poster.h"
#include "report/i_web_log.h"

namespace zk::report {

class WebLog final : public IWebLog {
public:
  // Empty identity, base address from ZK_WEBLOG_URL, start tick taken, POST
  // channel set up. probe gives the machine's facts and must outlive the
  // object.
  explicit WebLog(platform::SystemProbe& probe = platform::hostSystem());
  ~WebLog() = default;

  WebLog(const WebLog&) = delete;
  WebLog& operator=(const WebLog&) = delete;

  int AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                 const char* currentVersion, const char* email, int activityId, int versionId) override;
  int InitUser(const char** guid, const char** userId) override;
  int QueryTools(const char** reply, int softwareId, int languageId) override;
  int QueryDownloader(const char** reply, int softwareId, int languageId, int siteId) override;
  int ReportLog(int softwareId, const char* email, const char* content, const char* uploadId) override;
  int SendEvent(const char* trackingId, const char* applicationName, const char* applicationVersion,
                const char* category, const char* action, const char* label, const char* tail) override;

  // Registers the machine (a new GUID when there is none yet) and stores the
  // identity. 0 registered (even when the registry cannot be written); -1.
  int AddUserInfo();
  // Looks the stored GUID up. 0 found; -1 not found or nothing to ask with;
  // -2 the service cannot be reached.
  int QueryUser();
  // Fills outIp, location and city. 0, or -1 when no good reply came.
  int QueryLocation();
  // One GET; see httpGet.
  int HttpGet(const std::string& url, std::string& reply);
  // Processor signature and file-system id in hex; true when the file-system
  // id was read.
  bool GetHardwareId(std::string& text);

  const std::string& guid() const { return guid_; }
  const std::string& userId() const { return userId_; }
  const std::string& outIp() const { return outIp_; }
  const std::string& location() const { return location_; }
  const std::string& city() const { return city_; }
  std::uint32_t useTime() const { return useTime_; }
  const std::string& webLogBaseUrl() const { return webLogBaseUrl_; }

private:
  // Up to three GETs; stops at the first that succeeds. Each attempt starts
  // from an empty reply.
  int getWithRetries(const std::string& url, std::string& reply);
  void locateWhenUnknown();

  std::string guid_;
  std::string userId_;
  std::string outIp_;
  std::string location_;
  std::string city_;
  std::uint32_t useTime_ = 0;
  std::uint32_t startTick_ = 0;
  std::string webLogBaseUrl_;
  std::string toolsReply_;
  std::string downloaderReply_;
  CurlPoster poster_;
  platform::SystemProbe& probe_;
};

} // namespace zk::report
