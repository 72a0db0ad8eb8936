#include "engine/download_impl.h"

#include <easylogging++.h>

#include "engine/download_speed.h"
#include "engine/downloader.h"
#include "engine/progress_sink.h"
#include "platform/clock.h"
#include "platform/connectivity.h"
#include "report/event_sink.h"

namespace zk::engine {

std::atomic<DownloadProgressDisplay*> progressSink{nullptr};

namespace {

constexpr int32_t kNoSpeedEventMs = 3000;
constexpr int32_t kStallLimitMs = 30000;
// The watching loop looks at the download this often; far below the
// 3000 ms and 30000 ms marks and smooth enough for the progress display.
constexpr uint32_t kPassPauseMs = 50;

// Why no plan could be made: a disk too full for the file is the user's to
// mend, an empty file the server's; otherwise no size was learnt.
int planRefused(const CDownloader& downloader) {
  const CDownloadTaskManager& table = downloader.taskManager();
  if (table.lackedRoom()) return CDownLoadImpl::kDiskWriteFailed;
  return table.emptyOnServer() ? CDownLoadImpl::kEmptyFile : CDownLoadImpl::kFailed;
}

int stopWith(CDownloader& downloader, int result) {
  downloader.stop();
  downloader.waitForControlThread();
  return result;
}

} // namespace

bool CDownLoadImpl::isContentDeliveryAddress(const std::string& url) {
  return url.find("cdn") != std::string::npos || url.find("dl.") != std::string::npos;
}

int CDownLoadImpl::SuperDownloadFile(const std::string& url, const std::string& localPath, int workers) {
  auto& clock = zk::platform::clock();
  auto& events = zk::report::eventSink();
  const bool contentDelivery = isContentDeliveryAddress(url);

  CDownloader downloader(url, localPath, localPath + ".xml", workers);
  if (downloader.downloadInit() != EC_SUCCESS) return stopWith(downloader, planRefused(downloader));
  downloader.start();

  int64_t contentLength = downloader.plannedLength();
  int64_t taskCount = downloader.plannedTasks();
  int32_t freshPlans = 0;
  int64_t lastSize = 0;
  uint32_t lastTick = clock.tickCount();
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
    }
    // Tick differences wrap like a system tick count.
    const auto sinceGrowth = static_cast<int32_t>(sample.tick - lastTick);
    if (sample.downloadedSize > lastSize) {
      speeds.addInterval(sample.downloadedSize - lastSize, sinceGrowth);
      lastSize = sample.downloadedSize;
      lastTick = sample.tick;
    } else if (sample.downloadedSize == lastSize) {
      if (sinceGrowth >= kNoSpeedEventMs && !stallReported) {
        events.postEvent("DownloaderInfo00", "NoDownloadSpeed", "");
        stallReported = true;
      }
      if (sinceGrowth >= kStallLimitMs) return stopWith(downloader, kStalled);
    }

    if (contentDelivery && sample.requestTimes > 3 * taskCount) {
      LOG(INFO) << " ---cdn fail:" << sample.requestTimes << " > 3 * " << taskCount;
      return stopWith(downloader, kTooManyRequests);
    }

    if (downloader.getState() == CDownloader::DOWNLOAD_STOP) {
      downloader.waitForControlThread();
      downloader.updateDownloadInfo();
      if (downloader.diskWriteError() != 0) return kDiskWriteFailed;
      switch (downloader.endReason()) {
      case CDownloader::EndReason::sizesDisagree:
        LOG(INFO) << " [Error]: The server announces " << downloader.taskManager().getContentLengthValue()
                  << " bytes, its answers carry " << downloader.otherSize() << " bytes";
        return kSizesDisagree;
      case CDownloader::EndReason::planFailed: return planRefused(downloader);
      case CDownloader::EndReason::none: break;
      }
      const DownloadInfo last = downloader.getDownloadInfo();
      if (last.downloadedSize < downloader.taskManager().getContentLengthValue()) return kFailed;
      if (!downloader.isWorkStarted()) return kComplete;

      const std::string average = averageSpeedText(last);
      LOG(INFO) << " Average speed: " << average;
      events.postEvent("DownloaderInfo00", "DownloadRate", average);
      events.postEvent("DownloaderInfo", "TotalRequestTimes", std::to_string(last.requestTimes));
      const std::string lowest = formatSpeed(speeds.lowest());
      const std::string highest = formatSpeed(speeds.highest());
      events.postEvent("DownloaderInfo00", "DownloadRateMin", lowest);
      events.postEvent("DownloaderInfo00", "DownloadRateMax", highest);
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
