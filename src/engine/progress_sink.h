// The process-wide target of download progress: the object that shows how
// far the download is (the main window in the installer, a terminal line in
// the tools). Set before a download starts; read by the thread that watches
// the download.
#pragma once

#include <atomic>
#include <cstdint>

namespace zk::engine {

class DownloadProgressDisplay {
public:
  virtual ~DownloadProgressDisplay() = default;
  virtual void ShowDownloadProgress(int64_t downloadedBytes, int64_t contentLength) = 0;
};

// Null while nothing shows progress.
extern std::atomic<DownloadProgressDisplay*> progressSink;

} // namespace zk::engine
