// The task table of one download: the size probe, segment planning, and the
// task file that lets an interrupted download resume.
//
// Threads: used by the thread that drives the download; before that thread
// starts its work, by the caller of loadDownloadTask.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/server_answer.h"
#include "engine/size_probe.h"
#include "engine/task_file.h"
#include "engine/task_manager.h"

namespace zk::engine {

class CDownloadTaskManager : public CTaskManager {
public:
  CDownloadTaskManager(std::string url, std::string localPath, std::string taskFilePath);

  // The size the server announces for remotePath, following redirects (and
  // moving remotePath along them); 0 when no size could be read. A server
  // that answers 5xx, 429 or 408, or cuts its answer off, is asked again
  // after a back-off, for at most the probe retry time.
  int64_t getContentLength();
  // What the last probe (getContentLength) found out about the file.
  const ProbeResult& lastProbe() const { return probe_; }
  // A probe of url that leaves remotePath as it is.
  ProbeResult probeFrom(const std::string& url) const;
  // Takes probe as the last probe (its address becomes remotePath).
  void adoptProbe(const ProbeResult& probe);
  // Plans the segments for the size the last probe found, as
  // generateDownloadTask does after its own probe.
  errorcode planFromProbe();
  // Every later request goes to address (a redirect target found afresh).
  // Tasks held by a worker keep theirs until they are handed out again.
  void retarget(const std::string& address);
  // How long getContentLength goes on asking such a server, in clock
  // milliseconds; 0 (the default): it asks once.
  void setProbeRetryTime(uint32_t ms) { probeRetryMs_ = ms; }
  // The answer to the last size request that brought no size.
  const ServerAnswer& lastProbeFailure() const { return probeFailure_; }
  // Plans the segments; EC_GET_CONTENT_LENGTH_FAIL also when the size is
  // more than the target's file system has room for, free or in all
  // (lackedRoom tells that case from a size that no file system of the
  // machine could hold, which is the server's error).
  errorcode generateDownloadTask();
  // Resumes from the task file when it is valid, else plans afresh. Resumed
  // tasks ask remotePath (after the probe's redirects), not the address the
  // file stored.
  errorcode loadDownloadTask();
  // Writes the task file, replacing it atomically. flushData runs after the
  // table has been read and before the file is written, so that the data the
  // file records is durable first; when it returns false the file stays as
  // it was, so it never records bytes that may be lost. A write error is not
  // reported.
  void saveDownloadTask(const std::function<bool()>& flushData = {});
  // saveDownloadTask in two halves, for a save finished on another thread:
  // the table as the file records it now, and the write of such a record
  // (which reads nothing of the table).
  taskfile::TaskFileContent snapshot() const;
  void writeTaskFile(const taskfile::TaskFileContent& content, const std::function<bool()>& flushData) const;
  errorcode parseTaskFile();
  errorcode checkDownloadTask();
  bool taskFileExists() const;
  void resetDownloadTask();
  int64_t addDownloadTime(int32_t ms);

  const std::string& getRemotePath() const { return remotePath_; }
  // The version of the file the plan is for (its ETag, else Last-Modified);
  // empty when the server names none.
  const std::string& validator() const { return validator_; }
  int64_t getContentLengthValue() const { return contentLength_; }
  int64_t getDownloadTime() const { return downloadTime_; }
  // The last load planned the segments afresh instead of resuming.
  bool plannedAfresh() const { return plannedAfresh_; }
  // The last plan was refused because the target's file system has too
  // little free space left for the file, or is smaller than the file while
  // another file system of the machine is not.
  bool lackedRoom() const { return lackedRoom_; }
  // Why the last plan was refused for its size ("Content length N exceeds
  // the free space M ..."); empty when it was not.
  const std::string& roomShortfall() const { return roomShortfall_; }
  // The last plan was refused because the server's file has no bytes.
  bool emptyOnServer() const { return probe_.empty; }

  // Redirects the size probe follows before it gives up.
  static constexpr int kMaxRedirects = 10;

private:
  struct Room {
    int64_t free = 0;     // what the target may grow to now
    int64_t capacity = 0; // what it could grow to on an empty file system
    // The largest file system the download could go to instead: the
    // target's, the root's or the home folder's.
    int64_t largest = 0;
  };
  std::optional<Room> roomForTarget() const;

  std::string taskFilePath_;
  std::string remotePath_;
  std::string localPath_;
  int64_t contentLength_ = 0;
  int64_t downloadTime_ = 0;
  bool plannedAfresh_ = false;
  bool recordsBroken_ = false; // the task file read last breaks the segments' order or bounds
  bool lackedRoom_ = false;
  std::string roomShortfall_;
  std::string validator_;
  ProbeResult probe_;
  uint32_t probeRetryMs_ = 0;
  ServerAnswer probeFailure_;
};

} // namespace zk::engine
