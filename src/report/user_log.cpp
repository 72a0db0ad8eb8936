#include "report/user_log.h"

#include <cstdio>
#include <deque>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/settings.h"
#include "report/analytics_hit.h"
#include "report/event_vocabulary.h"
#include "report/report_exports.h"

namespace zk::report {

namespace {

constexpr int kIdentificationAttempts = 3;
constexpr std::uint32_t kLockWaitMs = 200;
constexpr std::uint32_t kIdleSleepMs = 500;
constexpr const char* kApplicationName = "Downloader";

// Lets shutdownInstance see whether the object exists; calling instance() there would create it.
std::atomic<CUserLog*> processObject{nullptr};

void releaseWithDestroyExportObj(IWebLog* client) { DestroyExportObj(client); }

} // namespace

struct CUserLog::Shared {
  IWebLog* client = nullptr;
  ReleaseClient release = nullptr;
  std::string version;
  std::string trackingId;
  std::vector<std::string> domains;

  std::deque<UserLogEvent> queue ZK_GUARDED_BY(userLogMutex());
  std::atomic<size_t> queued{0}; // queue.size(), readable without the lock
  // The user's consent to the improvement plan: without it events are
  // taken from the queue and dropped, and no hit leaves the machine.
  std::atomic<bool> sendingAllowed{true};

  platform::Mutex siteMutex;
  int siteId ZK_GUARDED_BY(siteMutex) = 0;
  std::string productName ZK_GUARDED_BY(siteMutex);

  platform::Mutex wakeMutex;
  platform::CondVar wake;
  bool stopRequested ZK_GUARDED_BY(wakeMutex) = false;
  bool finished ZK_GUARDED_BY(wakeMutex) = false;

  void enqueue(UserLogEvent event) {
    if (!userLogMutex().try_lock_for(platform::clock().realDuration(kLockWaitMs))) return;
    const platform::TimedLockHeld held(userLogMutex());
    queue.push_back(std::move(event));
    queued.fetch_add(1);
  }

  UserLogEvent takeFirst() ZK_REQUIRES(userLogMutex()) {
    UserLogEvent first = std::move(queue.front());
    queue.pop_front();
    queued.fetch_sub(1);
    return first;
  }
};

platform::TimedLock& userLogMutex() {
  static platform::TimedLock lock;
  return lock;
}

std::string installerVersion() {
  char text[48];
  std::snprintf(text, sizeof text, "%d.%d.%d", ZK_VERSION_MAJOR, ZK_VERSION_MINOR, ZK_VERSION_PATCH);
  return text;
}

CUserLog& CUserLog::instance() {
  static CUserLog* const object = [] {
    // Never destroyed: the process end calls shutdownInstance instead, and
    // posters may run until the very end.
    auto* made = new CUserLog(CreateExportObj(), releaseWithDestroyExportObj, installerVersion());
    processObject.store(made);
    setEventSink(made);
    return made;
  }();
  return *object;
}

bool CUserLog::shutdownInstance(std::uint32_t limitMs) {
  CUserLog* object = processObject.load();
  if (object == nullptr) return true;
  // The sink is cleared before the sender is stopped, so that new events are no longer directed to
  // an object that is ending.
  setEventSink(nullptr);
  return object->shutdown(limitMs);
}

CUserLog::CUserLog(IWebLog* client, ReleaseClient release, std::string installerVersion)
    : shared_(std::make_shared<Shared>()) {
  // The fields must be complete before the thread below starts, because run reads them at once.
  shared_->client = client;
  shared_->release = release;
  shared_->version = std::move(installerVersion);
  shared_->trackingId = platform::setting("ZK_ANALYTICS_TID");
  shared_->domains = siteDomains();
  try {
    sender_ = std::thread(run, shared_);
  } catch (const std::system_error&) {
    // No sender: events queue up unsent; the client is not needed.
    if (client != nullptr && release != nullptr) release(client);
    shared_->client = nullptr;
    // With no thread to report the end, this lets shutdown return true without waiting.
    shared_->finished = true;
  }
}

CUserLog::~CUserLog() { shutdown(kShutdownLimitMs); }

void CUserLog::postEvent(const std::string& category, const std::string& action, const std::string& label) {
  shared_->enqueue(UserLogEvent{category, action, label});
}

void CUserLog::postEvent(const char* category, const char* action, const char* label) {
  shared_->enqueue(UserLogEvent{category != nullptr ? category : "", action != nullptr ? action : "",
                                label != nullptr ? label : ""});
}

// run checks the flag as it takes each event, so turning sending off also drops events already
// queued.
void CUserLog::setSendingAllowed(bool allowed) { shared_->sendingAllowed = allowed; }

bool CUserLog::sendingAllowed() const { return shared_->sendingAllowed.load(); }

void CUserLog::setSiteInfo(int siteId, const std::string& productName) {
  const platform::MutexLock lock(shared_->siteMutex);
  shared_->siteId = siteId;
  shared_->productName = productName;
}

bool CUserLog::shutdown(std::uint32_t limitMs) {
  bool ended = false;
  {
    const platform::MutexLock lock(shared_->wakeMutex);
    shared_->stopRequested = true;
    shared_->wake.notifyAll();
    const auto deadline = std::chrono::steady_clock::now() + platform::clock().realDuration(limitMs);
    while (!shared_->finished && shared_->wake.waitUntil(shared_->wakeMutex, deadline)) {
    }
    ended = shared_->finished;
  }
  if (sender_.joinable()) {
    if (ended) {
      sender_.join();
    } else {
      sender_.detach(); // it keeps the shared state and releases the client when done
    }
  }
  return ended;
}

void CUserLog::run(std::shared_ptr<Shared> shared) {
  IWebLog* const client = shared->client;
  if (client != nullptr) {
    for (int attempt = 0; attempt < kIdentificationAttempts; ++attempt) {
      const char* guid = nullptr;
      const char* userId = nullptr;
      if (client->InitUser(&guid, &userId) == 0) break;
    }
  }
  shared->enqueue(UserLogEvent{events::kInfo00, events::kLaunchDownloader, ""});

  while (true) {
    if (shared->queued.load() == 0) {
      const platform::MutexLock lock(shared->wakeMutex);
      if (shared->stopRequested) break;
      const auto deadline = std::chrono::steady_clock::now() + platform::clock().realDuration(kIdleSleepMs);
      while (!shared->stopRequested && shared->wake.waitUntil(shared->wakeMutex, deadline)) {
      }
      continue;
    }
    if (!userLogMutex().try_lock_for(platform::clock().realDuration(kLockWaitMs))) continue;
    UserLogEvent event;
    {
      const platform::TimedLockHeld held(userLogMutex());
      event = shared->takeFirst();
    }

    if (client == nullptr || !shared->sendingAllowed.load()) continue;
    std::string tail;
    {
      const platform::MutexLock lock(shared->siteMutex);
      tail = customDimensionTail(shared->version, shared->siteId, shared->productName, shared->domains);
    }
    client->SendEvent(shared->trackingId.c_str(), kApplicationName, shared->version.c_str(), event.category.c_str(),
                      event.action.c_str(), event.label.c_str(), tail.c_str());
  }

  if (client != nullptr && shared->release != nullptr) shared->release(client);
  const platform::MutexLock lock(shared->wakeMutex);
  shared->finished = true;
  shared->wake.notifyAll();
}

} // namespace zk::report
