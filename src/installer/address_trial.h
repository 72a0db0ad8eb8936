// The live trial of several download addresses: every candidate downloads
// the setup program at the same time, each with a small downloader of its
// own into a trial file of its own, until the ranking is clear. The
// candidate that delivered most wins (the earlier one on a tie); a candidate
// that cannot start, or delivers nothing, never wins.
//
// The trial ends at the first of:
//   - a candidate has delivered decisiveBytes (its lead is then measured,
//     not guessed);
//   - settleMs have passed and some candidate has delivered a byte;
//   - longestMs have passed (a slow link gets as long as it always had);
//   - no candidate is still downloading (all failed, or the file was small
//     enough to be complete).
// The losers' downloaders are then stopped with their running transfers cut
// short (abandon). The winner's segments in flight may finish for finishMs
// (a fast server has sent them whole already, and the download keeps them);
// what is still running then is cut short too, so that a slow server's
// segments do not hold up the download with three connections where it
// would use ten (the download asks for their rest). All are waited for. The losers' trial files are deleted; the winner's file
// and task file stay where they are, so that its bytes can be carried over
// into the real download (trial_download.h).
//
// Threads: run on one thread (the install flow's). Each candidate's size
// request runs on a short thread of its own, so a slow or unreachable
// address does not hold back the others; all of them end before run
// returns. The progress callback is called on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk::installer {

struct TrialLimits {
  int64_t decisiveBytes; // a candidate that delivered this much decides the trial
  uint32_t settleMs;     // after this, any candidate that delivered decides it
  uint32_t longestMs;    // the trial never runs longer
  uint32_t pollMs;       // how often the candidates' counts are read: until then a
                         // loser on a fast link keeps fetching bytes that are lost
  uint32_t finishMs;     // how long the winner's segments in flight may take to end
};

// The amounts are measured in bench/ (whole-wait): see bench/README.md.
inline constexpr TrialLimits kTrialLimits{2 * 1024 * 1024, 3000, 8000, 5, 250};

struct TrialCandidate {
  size_t position = 0; // in the candidate list, for the log and the event
  std::string url;
  std::string target;   // the trial file
  std::string taskFile; // its task file
};

struct TrialResult {
  bool started = false; // the size request succeeded and the download ran
  // A cause on this machine stopped it: the trial file could not be opened
  // or written, or the disk has no room for the file.
  bool failedLocally = false;
  int64_t delivered = 0; // bytes delivered when the trial was decided
};

struct TrialOutcome {
  std::vector<TrialResult> results; // one per candidate, in the given order
  int winner = -1;                  // index into the candidates; -1 when none delivered
};

// Runs the trial. progress is called with the share of the trial done (0 to
// 1, rising in steps of at least 0.01, ending at 1 when the trial ran to a
// decision), and only once a candidate has started.
TrialOutcome runAddressTrial(const std::vector<TrialCandidate>& candidates, int workers, const TrialLimits& limits,
                             const std::function<void(double)>& progress);

} // namespace zk::installer
