// What the attempts of one download share besides the target file: where
// they report what their answers said of the file (answer_signals.h), the
// stream of a server without ranges (whole_file_stream.h), and the version
// of the file the plan is for, which every ranged request names in
// If-Range.
//
// Threads: signals and stream as their headers say; rangesAnswered is set by
// any attempt's transfer and read by the others. validator is written by
// the control thread only while no attempt is under way (before the start,
// and when the download is planned afresh), and read by the attempts.
#pragma once

#include <atomic>
#include <string>

#include "engine/answer_signals.h"
#include "engine/whole_file_stream.h"

namespace zk::engine {

struct DownloadAnswers {
  AnswerSignals signals;
  WholeFileStream stream;
  std::string validator;
  // A ranged request of this download was answered with a range (206).
  std::atomic<bool> rangesAnswered{false};
};

} // namespace zk::engine
