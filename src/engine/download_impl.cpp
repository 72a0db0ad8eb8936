#include "engine/download_impl.h"

#include <easylogging++.h>

#include "engine/download_speed.h"
#include "engine/downloader.h"
#include "engine/progress_sink.h"
#include "engine/stall_watch.h"
#include "platform/clock.h"
#include "platform/connectivity.h"
#include "report/event_sink.h"
#include "report/event_vocabulary.h"

namespace zk::engine {

std::atomic<DownloadProgressDisplay*> progressSink{nullptr};

namespace {

constexpr int32_t kNoSpeedEventMs = 3000;
constexpr int32_t kStallLimitMs = 30000;
// The watching loop looks at the download this often; far below the
// 3000 ms and 30000 ms marks and smooth enough for the progress display.
constexpr uint32_t kPassPauseMs = 50;

// Why no plan could be made: a file that cannot be opened, or a disk with no
// room for it, is the user's to mend, an empty file the server's; otherwise
// no size was learnt.
int planRefused(const CDownloader& downloader, std::string& reason) {
  if (downloader.failedLocally()) {
    reason = downloader.localFailure();
    return CDownLoadImpl::kDiskWriteFailed;
  }
  const CDownloadTaskManager& table = downloader.taskManager();
  if (table.emptyOnServer()) {
    reason = "the file has no bytes (its size is 0)";
    return CDownLoadImpl::kEmptyFile;
  }
  const std::string answer = table.lastProbeFailure().describe();
  if (!answer.empty()) {
    reason = "no size; the server's last answer to the size request: " + answer;
    LOG(INFO) << " [Error]: " << reason;
  }
  return CDownLoadImpl::kFailed;
}

// The stop request comes first, since the wait would otherwise last until the download ended by
// itself.
int stopWith(CDownloader& downloader, int result) {
  downloader.stop();
  downloader.waitForControlThread();
  return result;
}

// "; the server's last answer: 503, Retry-After 120 s", empty without one.
std::string lastAnswerText(const ServerAnswer& answer) {
  const std::string text = answer.describe();
  return text.empty() ? text : "; the server's last answer: " + text;
}

// Why the stall watchdog ended the download.
std::string stallText(const StallWatch& watch, const ServerAnswer& answer) {
  const int64_t trickled = watch.bytesSinceProgress();
  const std::string what =
      trickled > 0 ? "only " + std::to_string(trickled) + " bytes in 30 s (below 1 KiB/s)" : "no progress for 30 s";
  return what + lastAnswerText(answer);
}

} // namespace

bool CDownLoadImpl::isContentDeliveryAddress(const std::string& url) {
  return url.find("cdn") != std::string::npos || url.find("dl.") != std::string::npos;
}

int CDownLoadImpl::SuperDownloadFile(const std::string& url, const std::string& localPath, int workers,
                                     std::string* why) {
  auto& clock = zk::platform::clock();
  auto& events = zk::report::eventSink();
  const bool contentDelivery = isContentDeliveryAddress(url);

  std::string ignored;
  std::string& reason = why != nullptr ? *why : ignored;
  reason.clear();

  CDownloader downloader(url, localPath, localPath + ".xml", workers);
  // A server that fails the size request is asked again for as long as the
  // stall watchdog would wait for a download.
  downloader.setProbeRetryTime(kStallLimitMs);
  if (downloader.downloadInit() != EC_SUCCESS) return stopWith(downloader, planRefused(downloader, reason));
  downloader.start();

  int64_t contentLength = downloader.plannedLength();
  int64_t taskCount = downloader.plannedTasks();
  int32_t freshPlans = 0;
  int64_t lastSize = 0;
  uint32_t lastTick = clock.tickCount();
  StallWatch watch(lastTick);
  bool stallReported = false;
  DownloadSpeedRange speeds;

  for (;;) {
    if (!zk::platform::connectivity().isConnected()) return stopWith(downloader, kNoNetwork);

    const DownloadInfo sample = downloader.getDownloadInfo();
    if (const int32_t plans = downloader.freshPlans(); plans != freshPlans) {
      // The file changed and the download began again: its growth is
      // measured from the new plan on.
      freshPlans = plans;
      contentLength = downloader.plannedLength();
      taskCount = downloader.plannedTasks();
      lastSize = sample.downloadedSize;
      lastTick = sample.tick;
      watch = StallWatch(sample.tick);
    }
    if (sample.downloadedSize >= lastSize) {
      // Growth of less than 1 KiB/s counts as none (stall_watch.h).
      const int32_t sinceProgress = watch.sample(sample.writtenSize, sample.tick);
      if (sinceProgress >= kNoSpeedEventMs && !stallReported) {
        events.postEvent(report::events::kInfo00, report::events::kNoDownloadSpeed, "");
        stallReported = true;
      }
      if (sinceProgress >= kStallLimitMs) {
        reason = stallText(watch, downloader.lastFailedAnswer());
        LOG(INFO) << " [Error]: Download stalled: " << reason;
        return stopWith(downloader, kStalled);
      }
    }
    if (sample.downloadedSize > lastSize) {
      // Tick differences wrap like a system tick count.
      speeds.addInterval(sample.downloadedSize - lastSize, static_cast<int32_t>(sample.tick - lastTick));
      lastSize = sample.downloadedSize;
      lastTick = sample.tick;
    }

    if (contentDelivery && sample.requestTimes > 3 * taskCount) {
      LOG(INFO) << " ---cdn fail:" << sample.requestTimes << " > 3 * " << taskCount;
      reason = std::to_string(sample.requestTimes) + " requests for " + std::to_string(taskCount) + " segments" +
               lastAnswerText(downloader.lastFailedAnswer());
      return stopWith(downloader, kTooManyRequests);
    }

    if (downloader.getState() == CDownloader::DOWNLOAD_STOP) {
      downloader.waitForControlThread();
      downloader.updateDownloadInfo();
      if (downloader.diskWriteError() != 0) return kDiskWriteFailed;
      switch (downloader.endReason()) {
      case CDownloader::EndReason::sizesDisagree:
        if (const int64_t planned = downloader.taskManager().getContentLengthValue();
            planned == downloader.otherSize()) {
          reason = "the file kept changing on the server during the download";
        } else {
          reason = "the server announces " + std::to_string(planned) + " bytes for the file, its answers carry " +
                   std::to_string(downloader.otherSize()) + " bytes";
        }
        LOG(INFO) << " [Error]: " << reason;
        return kSizesDisagree;
      case CDownloader::EndReason::planFailed: return planRefused(downloader, reason);
      case CDownloader::EndReason::none: break;
      }
      const DownloadInfo last = downloader.getDownloadInfo();
      if (last.downloadedSize < downloader.taskManager().getContentLengthValue()) return kFailed;
      if (!downloader.isWorkStarted()) return kComplete;

      const std::string average = averageSpeedText(last);
      LOG(INFO) << " Average speed: " << average;
      events.postEvent(report::events::kInfo00, report::events::kDownloadRate, average);
      events.postEvent(report::events::kInfo, report::events::kTotalRequestTimes, std::to_string(last.requestTimes));
      const std::string lowest = formatSpeed(speeds.lowest());
      const std::string highest = formatSpeed(speeds.highest());
      events.postEvent(report::events::kInfo00, report::events::kDownloadRateMin, lowest);
      events.postEvent(report::events::kInfo00, report::events::kDownloadRateMax, highest);
      LOG(INFO) << " Download speed range " << lowest << " - " << highest;
      return kComplete;
    }

    if (DownloadProgressDisplay* display = progressSink.load()) {
      display->ShowDownloadProgress(sample.downloadedSize, contentLength);
    }
    clock.sleep(kPassPauseMs);
  }
}

} // namespace zk::engine
