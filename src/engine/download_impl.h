// The download facade: downloads one file from one address with ten workers,
// watches the download from the calling thread (lost network, stall, an
// over-used content-delivery address), reports progress to progressSink and
// speed events to the event sink; and checks the result's MD5.
//
// Threads: SuperDownloadFile runs on the caller's thread (the install flow's)
// and returns only after the download's control thread has ended. The object
// holds no state; one may be shared.
#pragma once

#include <string>

namespace zk::engine {

class CDownLoadImpl {
public:
  // Results of SuperDownloadFile.
  enum : int {
    kComplete = 1,         // the file holds the whole content
    kFailed = -1,          // could not start, or stopped short
    kNoNetwork = -2,       // the system reports no network connection
    kStalled = -3,         // the downloaded byte count did not grow (by 1 KiB/s) for 30 s
    kTooManyRequests = -4, // content-delivery address, more than 3 requests per segment
    // The target file could not be opened or written (disk full, I/O
    // error, no permission, something else in its place), or its file
    // system has too little room for it. Not -5, which the install flow
    // reports for an MD5 mismatch.
    kDiskWriteFailed = -6,
    // The file on the server has no bytes (its size is 0).
    kEmptyFile = -7,
    // The server's answers carry another size of the file than it announces
    // for it (a HEAD and its GETs disagree); the log names both.
    kSizesDisagree = -8,
  };

  // Results of checkMD5 besides 1 (match) and 0 (mismatch): the errno of the
  // failing step (2: the file does not exist, 13: no permission, 21: a
  // folder, 5: a read error or the digest could not be computed), where an
  // errno of 0 or 1 becomes kErrnoOffset + errno so that a failure is never
  // taken for a mismatch or a match. On failure nothing is compared and no
  // digest record is written.
  static constexpr int kErrnoOffset = 1000;

  static constexpr int kWorkers = 10;

  // Downloads url into localPath (resume state in localPath + ".xml"). The
  // installer always uses kWorkers; tools may choose another count. A
  // download that ends short of the file leaves in why (when given) what
  // went wrong as the server showed it ("no progress for 30 s; the
  // server's last answer: 503, Retry-After 120 s"), or the cause on this
  // machine ("cannot open FILE: Text file busy"), empty when nothing more
  // is known than the result.
  int SuperDownloadFile(const std::string& url, const std::string& localPath, int workers = kWorkers,
                        std::string* why = nullptr);
  int checkMD5(const std::string& path, const std::string& expectedMd5, const std::string& expectedMd5Extra,
               const std::string& versionText);

  // Content-delivery addresses carry "cdn" or "dl." (exact case).
  static bool isContentDeliveryAddress(const std::string& url);
};

} // namespace zk::engine
