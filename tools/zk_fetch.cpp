// zk-fetch URL FILE [--workers N] [--log FILE] [--verbose]
//
// Downloads URL into FILE with the segmented engine, keeping the resume state
// in FILE.xml; run again after an interruption, it resumes. Progress samples
// go to standard error. Exit codes: 0 the file is complete, 1 the download
// stopped before it was complete (run again to resume), 2 it could not start,
// 64 wrong usage.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <easylogging++.h>
#include <string>

#include "downloader.h"
#include "platform/clock.h"

namespace {

// No growth for this long ends the run; the task file keeps what was done.
constexpr uint32_t kStallLimitMs = 30000;
constexpr uint32_t kSampleIntervalMs = 1000;

std::atomic<bool> interrupted{false};

void onSignal(int) { interrupted = true; }

struct Options {
  std::string url;
  std::string file;
  int workers = 10;
  std::string logFile;
  bool verbose = false;
};

int usage() {
  std::fprintf(stderr, "usage: zk-fetch URL FILE [--workers N] [--log FILE] [--verbose]\n");
  return 64;
}

bool parseOptions(int argc, char** argv, Options& options) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--workers" && i + 1 < argc) {
      options.workers = std::atoi(argv[++i]);
      if (options.workers < 1 || options.workers > 64) return false;
    } else if (arg == "--log" && i + 1 < argc) {
      options.logFile = argv[++i];
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else if (positional == 0) {
      options.url = arg;
      ++positional;
    } else if (positional == 1) {
      options.file = arg;
      ++positional;
    } else {
      return false;
    }
  }
  return positional == 2;
}

// The engine's diagnostic lines go to the log file, and to standard error
// only with --verbose, so that standard output stays clean.
void configureLog(const Options& options) {
  el::Configurations config;
  config.setToDefault();
  config.setGlobally(el::ConfigurationType::Format, "%datetime--[Thread](%thread) %msg");
  config.setGlobally(el::ConfigurationType::ToStandardOutput, options.verbose ? "true" : "false");
  config.setGlobally(el::ConfigurationType::ToFile, options.logFile.empty() ? "false" : "true");
  if (!options.logFile.empty()) config.setGlobally(el::ConfigurationType::Filename, options.logFile);
  el::Loggers::reconfigureLogger("default", config);
  if (options.verbose) el::Loggers::addFlag(el::LoggingFlag::ColoredTerminalOutput);
}

const char* describe(errorcode code) {
  switch (code) {
  case EC_GET_CONTENT_LENGTH_FAIL: return "the server announced no size for the address";
  case EC_OPEN_FILE_FAIL: return "the target file cannot be opened";
  default: return "the download could not be planned";
  }
}

void printSample(const DownloadInfo& info, int64_t contentLength) {
  std::fprintf(stderr, "zk-fetch: %6.2f%%  %lld / %lld bytes  %.1f MiB/s  %d requests\n", info.progress,
               static_cast<long long>(info.downloadedSize), static_cast<long long>(contentLength),
               static_cast<double>(info.getAverageSpeed()) / 1048576.0, info.requestTimes);
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) return usage();
  configureLog(options);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  auto& clock = zk::platform::clock();
  CDownloader downloader(options.url, options.file, options.file + ".xml", options.workers);
  const errorcode init = downloader.downloadInit();
  if (init != EC_SUCCESS) {
    downloader.stop();
    downloader.waitForControlThread();
    std::fprintf(stderr, "zk-fetch: cannot start: %s (code %d)\n", describe(init), static_cast<int>(init));
    return 2;
  }
  const int64_t contentLength = downloader.taskManager().getContentLengthValue();
  downloader.start();

  int64_t lastSize = -1;
  uint32_t lastGrowth = clock.tickCount();
  uint32_t lastPrint = lastGrowth;
  while (downloader.getState() != CDownloader::DOWNLOAD_STOP) {
    if (interrupted) {
      std::fprintf(stderr, "zk-fetch: interrupted; run again to resume\n");
      downloader.stop();
      break;
    }
    const DownloadInfo info = downloader.getDownloadInfo();
    const uint32_t now = clock.tickCount();
    if (info.downloadedSize != lastSize) {
      lastSize = info.downloadedSize;
      lastGrowth = now;
    } else if (now - lastGrowth >= kStallLimitMs) {
      std::fprintf(stderr, "zk-fetch: no progress for %u s; run again to resume\n", kStallLimitMs / 1000);
      downloader.stop();
      break;
    }
    if (now - lastPrint >= kSampleIntervalMs) {
      printSample(info, contentLength);
      lastPrint = now;
    }
    clock.sleep(50);
  }
  downloader.waitForControlThread();
  downloader.updateDownloadInfo();
  const DownloadInfo last = downloader.getDownloadInfo();
  printSample(last, contentLength);
  if (!downloader.taskManager().allTasksFinished()) {
    std::fprintf(stderr, "zk-fetch: incomplete\n");
    return 1;
  }
  std::fprintf(stderr, "zk-fetch: complete: %s (%lld bytes, %lld ms)\n", options.file.c_str(),
               static_cast<long long>(contentLength), static_cast<long long>(last.downloadTime));
  return 0;
}
