// zk-fetch URL FILE [--workers N] [--md5 HEX] [--sig-key PEM] [--log FILE] [--verbose]
//
// Downloads URL into FILE with the download facade (ten workers unless
// --workers says otherwise, the resume state in FILE.xml, the stall, network
// and request-budget watchdogs), with --md5 checks the result, and with
// --sig-key checks its signature (URL.sig, by one of the Ed25519 public keys
// of the PEM file) as the installer does. Run again after an interruption,
// it resumes.
// Progress and the download's events go to standard error.
//
// Exit codes: 0 complete (and the MD5 matched), 1 could not start or stopped
// short, 2 no network connection, 3 no progress for 30 s, 4 too many requests
// on a content-delivery address, 5 MD5 mismatch, 6 the MD5 check failed,
// 7 FILE could not be opened or written (disk full or too small for it, I/O
// error, no permission, something else in its place), 8 the signature is
// missing, unreadable or wrong, 9 the file on the server is empty, 10 the
// server's answers carry another size than it announces, 64 wrong usage (an
// unusable --sig-key file included). Every run after an interruption resumes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <easylogging++.h>
#include <string>

#include "engine/download_impl.h"
#include "engine/progress_sink.h"
#include "engine/signature_check.h"
#include "engine/signing_keys.h"
#include "platform/clock.h"
#include "report/event_sink.h"

namespace {

namespace engine = zk::engine;

struct Options {
  std::string url;
  std::string file;
  std::string md5;
  std::string sigKey;
  int workers = engine::CDownLoadImpl::kWorkers;
  std::string logFile;
  bool verbose = false;
};

int usage() {
  std::fprintf(stderr,
               "usage: zk-fetch URL FILE [--workers N] [--md5 HEX] [--sig-key PEM] [--log FILE] "
               "[--verbose]\n");
  return 64;
}

bool parseOptions(int argc, char** argv, Options& options) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--workers" && i + 1 < argc) {
      options.workers = std::atoi(argv[++i]);
      if (options.workers < 1 || options.workers > 64) return false;
    } else if (arg == "--md5" && i + 1 < argc) {
      options.md5 = argv[++i];
    } else if (arg == "--sig-key" && i + 1 < argc) {
      options.sigKey = argv[++i];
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

// The engine's diagnostic lines go to the log file, and to the terminal only
// with --verbose.
void configureLog(const Options& options) {
  el::Configurations config;
  config.setToDefault();
  config.setGlobally(el::ConfigurationType::Format, "%datetime--[Thread](%thread) %msg");
  config.setGlobally(el::ConfigurationType::ToStandardOutput, options.verbose ? "true" : "false");
  config.setGlobally(el::ConfigurationType::ToFile, options.logFile.empty() ? "false" : "true");
  if (!options.logFile.empty()) config.setGlobally(el::ConfigurationType::Filename, options.logFile);
  el::Loggers::reconfigureLogger("default", config);
}

// A line per second of progress on standard error.
class TerminalProgress final : public engine::DownloadProgressDisplay {
public:
  void ShowDownloadProgress(int64_t downloaded, int64_t total) override {
    // The engine counts one byte more per segment than it holds; a complete
    // download is shown as the file's size.
    downloaded = std::min(downloaded, total);
    const uint32_t now = zk::platform::clock().tickCount();
    if (printed_ && now - lastPrint_ < 1000) return;
    printed_ = true;
    lastPrint_ = now;
    std::fprintf(stderr, "zk-fetch: %6.2f%%  %lld / %lld bytes\n",
                 total > 0 ? 100.0 * static_cast<double>(downloaded) / static_cast<double>(total) : 0.0,
                 static_cast<long long>(downloaded), static_cast<long long>(total));
  }

private:
  bool printed_ = false;
  uint32_t lastPrint_ = 0;
};

class TerminalEvents final : public zk::report::EventSink {
public:
  void postEvent(const std::string& category, const std::string& action, const std::string& label) override {
    std::fprintf(stderr, "zk-fetch: event %s %s %s\n", category.c_str(), action.c_str(), label.c_str());
  }
};

int exitCodeFor(int result) {
  switch (result) {
  case engine::CDownLoadImpl::kComplete: return 0;
  case engine::CDownLoadImpl::kNoNetwork: return 2;
  case engine::CDownLoadImpl::kStalled: return 3;
  case engine::CDownLoadImpl::kTooManyRequests: return 4;
  case engine::CDownLoadImpl::kDiskWriteFailed: return 7;
  case engine::CDownLoadImpl::kEmptyFile: return 9;
  case engine::CDownLoadImpl::kSizesDisagree: return 10;
  default: return 1;
  }
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) return usage();
  configureLog(options);
  // A key file that cannot be used is found before anything is downloaded.
  engine::SigningKeys keys;
  if (!options.sigKey.empty()) {
    if (const engine::SigningKeys::Load load = keys.loadFile(options.sigKey); load != engine::SigningKeys::Load::ok) {
      std::fprintf(stderr, "zk-fetch: --sig-key %s: %s\n", options.sigKey.c_str(), engine::SigningKeys::describe(load));
      return 64;
    }
  }
  TerminalProgress progress;
  TerminalEvents events;
  engine::progressSink = &progress;
  zk::report::setEventSink(&events);

  engine::CDownLoadImpl facade;
  const uint32_t started = zk::platform::clock().tickCount();
  std::string why;
  const int result = facade.SuperDownloadFile(options.url, options.file, options.workers, &why);
  const uint32_t elapsed = zk::platform::clock().tickCount() - started;
  std::fprintf(stderr, "zk-fetch: result %d after %u ms\n", result, elapsed);
  if (!why.empty()) std::fprintf(stderr, "zk-fetch: %s\n", why.c_str());
  engine::progressSink = nullptr;
  zk::report::setEventSink(nullptr);
  if (result == engine::CDownLoadImpl::kDiskWriteFailed) {
    std::fprintf(stderr,
                 "zk-fetch: cannot write %s: the disk is full, too small for the file or failing, or the file "
                 "cannot be opened for writing (the log names the error); run again once it can be written to "
                 "resume\n",
                 options.file.c_str());
  }
  if (result != engine::CDownLoadImpl::kComplete) return exitCodeFor(result);

  if (!options.md5.empty()) {
    const int check = facade.checkMD5(options.file, options.md5, "", "");
    if (check == 0) {
      std::fprintf(stderr, "zk-fetch: MD5 mismatch (see %s.db)\n", options.file.c_str());
      return 5;
    }
    if (check != 1) {
      std::fprintf(stderr, "zk-fetch: MD5 check failed: %s\n",
                   std::strerror(check % engine::CDownLoadImpl::kErrnoOffset));
      return 6;
    }
    std::fprintf(stderr, "zk-fetch: MD5 verified\n");
  }
  if (!options.sigKey.empty()) {
    const engine::SignatureVerdict verdict = engine::checkDownloadSignature(keys, options.file, options.url);
    if (verdict != engine::SignatureVerdict::verified) {
      std::fprintf(stderr, "zk-fetch: signature not accepted: %s (%s.sig)\n", engine::describe(verdict),
                   options.url.c_str());
      return 8;
    }
    std::fprintf(stderr, "zk-fetch: signature verified\n");
  }
  return 0;
}
