// IWebLog: the web-log client as other modules see it (handed out by
// CreateExportObj, taken back by DestroyExportObj; see report_exports.h).
//
// The six operations are the virtual slots in this order; the interface has
// no virtual destructor and its destructor is not public, so an object can
// only be released by DestroyExportObj, which frees it where it was
// allocated.
//
// Texts are NUL-terminated UTF-8; a null text counts as empty. A text handed
// back through an out-parameter points into the object and stays valid until
// the same operation runs again on that object or the object is released.
// Results are 0 for success and negative codes otherwise; nothing throws.
//
// Threads: one object is used by one thread at a time; several objects may
// run at once.
#pragma once

namespace zk::report {

class IWebLog {
public:
  // One usage line. 0 when the service answered with a non-empty body.
  virtual int AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                         const char* currentVersion, const char* email, int activityId, int versionId) = 0;
  // Finds or registers this machine's identity. 0 with both out-parameters
  // set (either may be empty); -1 when the user can be neither found nor
  // registered (out-parameters untouched).
  virtual int InitUser(const char** guid, const char** userId) = 0;
  // 0 with the service's tool list; -1 (also when an id is 0).
  virtual int QueryTools(const char** reply, int softwareId, int languageId) = 0;
  // 0 with the product configuration XML; -1 (also when an id is 0).
  virtual int QueryDownloader(const char** reply, int softwareId, int languageId, int siteId) = 0;
  // 0 when the service answered with a non-empty body; -1 otherwise.
  virtual int ReportLog(int softwareId, const char* email, const char* content, const char* uploadId) = 0;
  // One analytics event hit: 0 sent and acknowledged; -1 transfer failed,
  // status not 200 or empty reply; -2 a required text is empty, or the
  // tail's names alone exceed the collector's limit (nothing sent); -3 an
  // answer that is not the collector's image. tail is form text
  // ("&cd1=2.4.0&cd2=-1&cd4=Zendrik+Lumivo"): its values encoded. Values
  // that make the body too long are cut (analytics_hit.h).
  virtual int SendEvent(const char* trackingId, const char* applicationName, const char* applicationVersion,
                        const char* category, const char* action, const char* label, const char* tail) = 0;

protected:
  IWebLog() = default;
  ~IWebLog() = default;
  IWebLog(const IWebLog&) = default;
  IWebLog& operator=(const IWebLog&) = default;
};

} // namespace zk::report
