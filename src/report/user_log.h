// CUserLog: the analytics sender. Any thread posts events (category, action,
// label); one sender thread takes them first in, first out and hands each to
// its web-log client's SendEvent as a Measurement Protocol hit. Best effort:
// nothing is retried, stored or reported back.
//
// The process-wide object (instance()) is the installer's EventSink
// (event_sink.h): it installs itself on creation. Its sender first
// identifies the user (InitUser, up to three calls), then queues
// ("DownloaderInfo00", "launchDownloader001", "") behind whatever was posted
// meanwhile, then sends for the rest of the process, waking every 500 ms
// (clock milliseconds) when idle.
//
// Each hit carries the tracking id ZK_ANALYTICS_TID, the application name
// "Downloader", the installer's version and the tail "&cd1=<version>&cd2=-1&"
// [cd3=<site domain>&] "cd4=<product name>" (site domains: ZK_SITE_DOMAINS).
//
// Threads: postEvent and setSiteInfo from any thread. postEvent waits at
// most 200 ms (clock milliseconds) for the process-wide lock
// "UserLogMutex" (userLogMutex()), which guards the queue alone; when it
// cannot have it in that time the event is dropped. Only the sender thread
// uses the client.
//
// Ownership: the object owns its client and releases it only once the
// sender has ended (shutdown), so never while a request runs. The
// process-wide object lives until the process ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/timed_lock.h"
#include "report/event_sink.h"
#include "report/i_web_log.h"

namespace zk::report {

struct UserLogEvent {
  std::string category;
  std::string action;
  std::string label;
};

// The process-wide lock "UserLogMutex" over the analytics queue.
platform::TimedLock& userLogMutex();

// The installer's own version, "%d.%d.%d" (major, minor, patch of the build).
std::string installerVersion();

class CUserLog final : public EventSink {
public:
  using ReleaseClient = void (*)(IWebLog*);
  static constexpr std::uint32_t kShutdownLimitMs = 5000;

  // The process-wide object, made on first use (thread-safe): its client
  // from CreateExportObj, released with DestroyExportObj.
  static CUserLog& instance();
  // Shuts the process-wide object down when it was made; true when its
  // sender ended within limitMs (or there was none).
  static bool shutdownInstance(std::uint32_t limitMs = kShutdownLimitMs);

  // Starts the sender at once. client may be null (events are then taken
  // and dropped); release is called once with it after the sender ended.
  CUserLog(IWebLog* client, ReleaseClient release, std::string installerVersion);
  // shutdown(kShutdownLimitMs).
  ~CUserLog() override;

  CUserLog(const CUserLog&) = delete;
  CUserLog& operator=(const CUserLog&) = delete;

  void postEvent(const std::string& category, const std::string& action, const std::string& label) override;
  // Null texts count as empty.
  void postEvent(const char* category, const char* action, const char* label);

  // Whether hits are sent: a user who declines the improvement plan turns
  // sending off; events are still taken and dropped. On by default.
  void setSendingAllowed(bool allowed);
  bool sendingAllowed() const;

  // Site id and product name of the later hits.
  void setSiteInfo(int siteId, const std::string& productName);

  // Asks the sender to end once the queue is empty and waits up to limitMs
  // clock milliseconds. True when it ended (the client is then released).
  // Otherwise the sender goes on alone and releases the client itself when
  // it ends. Later calls only report whether it has ended.
  bool shutdown(std::uint32_t limitMs);

private:
  struct Shared;
  static void run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::thread sender_;
};

} // namespace zk::report
