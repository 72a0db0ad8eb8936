/*
 * Identifies the machine to the web-log service and sends it usage lines, queries and reports,
 * plus event hits to the analytics collector. InitUser comes first: it settles the base address,
 * looks up the location, then finds or registers the user. The guid, user id, location and base
 * address it leaves in the object feed the later requests. Service requests are built by
 * serviceRequest and sent through HttpGet; those whose answer is needed go through getWithRetries,
 * while log lines are sent once. SendEvent takes its own path through poster_.
 */
#include "report/web_log.h"

#include "platform/clock.h"
#include "platform/settings.h"
#include "report/address_file.h"
#include "report/analytics_hit.h"
#include "report/geolocation_reply.h"
#include "report/http_get.h"
#include "report/query_text.h"
#include "report/system_info.h"

namespace zk::report {

namespace {

constexpr int kAttempts = 3;
// These follow a first fetch, so one lookup makes at most five.
constexpr int kFurtherGeolocationFetches = 4;
constexpr int kClosingOpId = 10202;

std::string text(const char* value) { return value != nullptr ? value : ""; }

} // namespace

WebLog::WebLog(platform::SystemProbe& probe)
    : startTick_(platform::clock().tickCount()), webLogBaseUrl_(platform::setting("ZK_WEBLOG_URL")), probe_(probe) {}

int WebLog::HttpGet(const std::string& url, std::string& reply) { return httpGet(url, reply); }

bool WebLog::GetHardwareId(std::string& text) { return probe_.hardwareId(text); }

// Tries up to three times with no pause between. After the last failure reply may hold part of a
// body, so callers use it only when the result is 0.
int WebLog::getWithRetries(const std::string& url, std::string& reply) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // HttpGet appends, and a failed attempt can leave a partial body that would otherwise precede
    // the next answer.
    reply.clear();
    if (HttpGet(url, reply) == 0) return 0;
  }
  return -1;
}

void WebLog::locateWhenUnknown() {
  // The city is not tested: a lookup that gave an address and a location but no city is not
  // repeated.
  if (outIp_.empty() || location_.empty()) QueryLocation();
}

// The result codes of HttpGet are ignored here; the text of the reply decides. The members change
// only after a successful parse, so a failed lookup keeps the earlier values.
int WebLog::QueryLocation() {
  const std::string url = platform::setting("ZK_GEOLOCATION_URL");
  std::string reply;
  HttpGet(url, reply);
  // An empty first reply ends the lookup at once with 0 and nothing set. Empty replies to the
  // further fetches just count as attempts.
  if (reply.empty()) return 0;
  for (int further = 0; reply.find("success") == std::string::npos; ++further) {
    if (further == kFurtherGeolocationFetches) return -1;
    reply.clear();
    HttpGet(url, reply);
  }
  const auto fields = parseGeolocationReply(reply);
  if (!fields) return -1;
  location_ = fields->location;
  city_ = fields->city;
  outIp_ = fields->outIp;
  return 0;
}

// 0 means the service knows the stored guid, -1 that the user has to be registered, -2 that the
// service could not be asked. InitUser registers only on -1.
int WebLog::QueryUser() {
  SystemInfo info(probe_);
  std::string storedGuid, storedUserId;
  if (info.readIdentity(storedGuid, storedUserId)) {
    std::string reply;
    // Returning here leaves guid_ and userId_ as they were, so a network failure does not lead to
    // a new registration.
    if (getWithRetries(serviceRequest(webLogBaseUrl_, "/QueryUser", {{"guid", storedGuid}}), reply) != 0) return -2;
    if (!reply.empty()) {
      userId_ = reply;
      guid_ = storedGuid;
      return 0;
    }
  }
  // Reached when the identity could not be read in full or the service gave an empty answer. A
  // guid that was read is kept, so AddUserInfo registers the machine under it again.
  guid_ = storedGuid;
  userId_ = storedUserId;
  return -1;
}

int WebLog::AddUserInfo() {
  SystemInfo info(probe_);
  const std::string computer = info.computerName();
  const std::string localIp = info.localIpAddress();
  const std::string system = info.operatingSystem();
  // A new guid is made only when none was stored, which keeps a machine's identity stable across
  // registrations.
  if (guid_.empty()) guid_ = probe_.newGuid();
  locateWhenUnknown();
  const std::string url = serviceRequest(webLogBaseUrl_, "/AddUserInfo",
                                         {{"guid", guid_},
                                          {"IP", localIp},
                                          {"ComputerName", computer},
                                          {"SystemVersion", system},
                                          {"Location", location_},
                                          {"City", city_},
                                          {"OutIP", outIp_}});
  std::string reply;
  HttpGet(url, reply);
  // A non-empty body is taken as the new user id, whatever HttpGet returned.
  if (reply.empty()) return -1;
  userId_ = reply;
  // Stored only after the service has answered, so an unregistered guid is not written. A failed
  // write does not change the result; the identity still serves this object.
  info.writeIdentity(guid_, userId_);
  return 0;
}

int WebLog::InitUser(const char** guid, const char** userId) {
  std::string address;
  // This comes first because the requests below use the base address. When all attempts fail, the
  // current address stays: the one from the constructor or from an earlier InitUser.
  if (getWithRetries(platform::setting("ZK_SERVICE_ADDRESS_URL"), address) == 0) {
    webLogBaseUrl_ = baseAddressFromAddressFile(address, platform::setting("ZK_WEBLOG_URL"));
  }
  locateWhenUnknown();
  // A -2 from QueryUser passes as success, possibly with an empty guid; AddUserLog then refuses to
  // send until a later InitUser fills it.
  if (QueryUser() == -1 && AddUserInfo() != 0) return -1;
  // The pointers lead into members, so the next InitUser may invalidate them.
  if (guid != nullptr) *guid = guid_.c_str();
  if (userId != nullptr) *userId = userId_.c_str();
  return 0;
}

int WebLog::AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                       const char* currentVersion, const char* email, int activityId, int versionId) {
  if (opId == kClosingOpId) {
    // Whole seconds since construction, rounded down: ticks 5000 and 95500 give 90500 / 1000 = 90.
    // The value stays in the object and goes out with later lines too.
    useTime_ = (platform::clock().tickCount() - startTick_) / 1000;
  } else if (opId == 0) {
    return -1;
  }
  // An empty guid_ means no identification has succeeded on this object, so there is no user to
  // log for.
  if (softwareId == 0 || guid_.empty()) return -1;
  locateWhenUnknown();
  const std::string url = serviceRequest(webLogBaseUrl_, "/AddUserLog",
                                         {{"USER_ID", userId_},
                                          {"OP_ID", formatId(opId)},
                                          {"SoftWareID", formatId(softwareId)},
                                          {"RegEmail", text(email)},
                                          {"UseTime", formatUseTime(useTime_)},
                                          {"Location", location_},
                                          {"City", city_},
                                          {"OutIP", outIp_},
                                          {"LanguageId", formatId(languageId)},
                                          {"Result", formatId(result)},
                                          {"ResultData", text(resultData)},
                                          {"SiteID", formatId(siteId)},
                                          {"CurVersion", text(currentVersion)},
                                          {"ActivityID", formatId(activityId)},
                                          {"VersionID", formatId(versionId)}});
  std::string reply;
  HttpGet(url, reply);
  // Any non-empty body counts as an answer, even if HttpGet reported a failure partway through it.
  return reply.empty() ? -1 : 0;
}

int WebLog::QueryTools(const char** reply, int softwareId, int languageId) {
  // Cleared before the checks, so even a refused call ends the life of the text returned earlier.
  toolsReply_.clear();
  if (softwareId == 0 || languageId == 0) return -1;
  const std::string url = serviceRequest(webLogBaseUrl_, "/QueryTools",
                                         {{"LanguageId", formatId(languageId)}, {"SoftWareID", formatId(softwareId)}});
  // Success with an empty body still returns 0, and *reply is then an empty text.
  if (getWithRetries(url, toolsReply_) != 0) return -1;
  if (reply != nullptr) *reply = toolsReply_.c_str();
  return 0;
}

int WebLog::QueryDownloader(const char** reply, int softwareId, int languageId, int siteId) {
  // Separate from toolsReply_, so a QueryTools result stays valid across this call.
  downloaderReply_.clear();
  if (softwareId == 0 || languageId == 0 || siteId == 0) return -1;
  const std::string url = serviceRequest(
      webLogBaseUrl_, "/QueryDownloader",
      {{"LanguageId", formatId(languageId)}, {"SoftWareID", formatId(softwareId)}, {"SiteID", formatId(siteId)}});
  if (getWithRetries(url, downloaderReply_) != 0) return -1;
  if (reply != nullptr) *reply = downloaderReply_.c_str();
  return 0;
}

int WebLog::ReportLog(int softwareId, const char* email, const char* content, const char* uploadId) {
  // Unlike AddUserLog this does not require a guid, so a report can go out before identification,
  // with userId_ as it stands.
  if (softwareId == 0) return -1;
  locateWhenUnknown();
  const std::string url = serviceRequest(webLogBaseUrl_, "/ReportLog",
                                         {{"USER_ID", userId_},
                                          {"SoftWareID", formatId(softwareId)},
                                          {"Email", text(email)},
                                          {"OutIP", outIp_},
                                          {"Content", text(content)},
                                          {"UploadID", text(uploadId)}});
  std::string reply;
  HttpGet(url, reply);
  return reply.empty() ? -1 : 0;
}

int WebLog::SendEvent(const char* trackingId, const char* applicationName, const char* applicationVersion,
                      const char* category, const char* action, const char* label, const char* tail) {
  EventHit hit{text(trackingId),         {},        text(category), text(action), text(label), text(applicationName),
               text(applicationVersion), text(tail)};
  // The label may be empty; the client id is not tested because it is filled in only below.
  if (hit.trackingId.empty() || hit.applicationName.empty() || hit.applicationVersion.empty() || hit.category.empty() ||
      hit.action.empty() || hit.tail.empty()) {
    return -2;
  }
  GetHardwareId(hit.clientId);
  // The client id is the hardware id followed directly by the MAC address, so it depends on the
  // machine and not on the stored guid.
  hit.clientId += probe_.macAddress();
  const std::optional<std::string> body = eventBody(hit);
  // No body means the hit cannot be made to fit, and nothing has been sent yet.
  if (!body) return -2;
  const int code = poster_.post(platform::setting("ZK_ANALYTICS_URL"), "", *body);
  // status() and reply() belong to the post just made, so they must be read before poster_ is used
  // again.
  return eventResult(code, poster_.status(), poster_.reply());
}

} // namespace zk::report
