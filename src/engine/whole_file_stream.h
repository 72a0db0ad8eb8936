// The one answer that carries the whole file from a server without ranges.
//
// Such a server answers every ranged request with 200 and all of the file
// (or says "Accept-Ranges: none"). Cutting each answer at its segment and
// asking again from the start for the next one would move the file's size
// once per segment; instead the first such answer keeps its stream and
// writes all of the file from it, on one connection, while the download
// asks nothing else. The file then holds the stream's bytes from offset 0
// to reach(); the control thread moves the tasks no worker holds up to it,
// the keeper its own. The stream's attempt outlasts the 10 s limit of an
// attempt while the download runs.
//
// Threads: any thread. The keeper alone moves reach (after its bytes are
// written); reset only while no attempt is under way.
#pragma once

#include <atomic>
#include <cstdint>

namespace zk::engine {

class WholeFileStream {
public:
  // The server sends no ranges; true for the first report.
  bool refuseRanges() { return !refused_.exchange(true); }
  bool rangesRefused() const { return refused_.load(); }

  // An answer with the whole file asks to keep its stream: true when it
  // does, false when another answer keeps one already.
  bool claim();
  void release() { kept_ = false; }
  bool kept() const { return kept_.load(); }

  // The file holds the stream's bytes before this offset.
  int64_t reach() const { return reach_.load(); }
  void reached(int64_t end);

  // A stopping download: no stream goes on past its attempt's time limit.
  void close() { open_ = false; }
  bool open() const { return open_.load(); }

  // A fresh plan (the target file is emptied): nothing is known yet.
  void reset();

private:
  std::atomic<bool> refused_{false};
  std::atomic<bool> kept_{false};
  std::atomic<bool> open_{true};
  std::atomic<int64_t> reach_{0};
};

} // namespace zk::engine
