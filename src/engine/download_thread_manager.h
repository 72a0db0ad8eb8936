// The pool of download workers; it also owns the open target file that all
// its workers write into, and the transfer loops that run their transfers.
//
// With more than one core the workers' transfers are spread over two loops,
// each with caches of its own (connections are not shared across threads
// that run transfers at the same time). One loop reads and writes every byte
// of the download on one thread, and over TLS decrypts them too: 1 GiB from
// a local server over HTTPS took 1.07 s with one loop, 0.95 s with two (on
// two cores 1.05 s and 0.94 s), for 0.08 s more CPU time; over HTTP 0.69 s
// and 0.65 s. Three loops gained nothing more over two; the writes into the
// file go one at a time whatever the number. Where the link is the limit the
// two loops change no wall time, and each paces its own passes: 256 MiB over
// a 200 Mbit/s link took 0.00-0.09 s more CPU time, from a server that limits
// each answer to 512 KiB/s 0.08 s (HTTP) and 0.28 s (HTTPS) more in 32-54 s.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/curl_transfer_loop.h"
#include "engine/download_answers.h"
#include "engine/target_file.h"
#include "engine/thread_manager.h"
#include "net/share.h"

namespace zk::engine {

class CDownloadThreadManager final : public CThreadManager {
public:
  explicit CDownloadThreadManager(std::string localPath);
  ~CDownloadThreadManager() override;

  // Opens the target file (keeping its contents), then creates n workers that
  // write into it. 0 when the file cannot be opened.
  int createThreads(int n) override;

  // Makes the written data durable before the task file records it; false
  // when the file system reports that it could not (the data may be lost).
  bool syncTargetFile();
  // Empties the target file; used when a download is planned afresh.
  bool truncateTargetFile();
  // The errno of the target file's failed open (createThreads made no
  // workers); 0 when it opened.
  int targetOpenError() const { return file_.openError(); }
  // The errno of the first write the target file refused; 0 if none.
  int targetWriteError() const { return file_.writeError(); }
  // Ends every running attempt at its next chunk of data instead of letting
  // it run to the end of its segment; what it has written stays counted.
  // For a download that is given up, whose remaining bytes nobody wants.
  void abandonAttempts() { abandoned_ = true; }
  // What the attempts share about their answers (download_answers.h).
  DownloadAnswers& answers() { return answers_; }
  const DownloadAnswers& answers() const { return answers_; }

  static constexpr int kMostTransferLoops = 2;

private:
  struct TransferLane {
    zk::net::Share share;
    // Declared after the share, so it ends before the share goes: its
    // transfers use the share's connections.
    CurlTransferLoop loop;
  };

  TargetFile file_;
  std::vector<std::unique_ptr<TransferLane>> lanes_;
  std::string localPath_;
  std::atomic<bool> abandoned_{false}; // set by the owner, read by the workers' transfers
  DownloadAnswers answers_;
};

} // namespace zk::engine
