// The segment writer fed the answers of a server that may lie: a sequence
// of attempts at a run of segments (one, or it and the untouched segments
// after it), each with an answer (status, header lines in any order, body
// pieces of any size) built from the input. A body holds
// the file's own bytes only where its headers tell the truth about them (a
// 206 naming its range of the planned file, a 200 of the planned length,
// neither coded); everywhere else it holds other bytes. Whatever the
// answers, the part of the segment the task counts as written, and the
// whole segment once the task counts it complete, holds the file's bytes;
// a task counts as finished only once it is complete.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/download_task.h"
#include "engine/segment_run.h"
#include "engine/segment_writer.h"
#include "engine/target_file.h"
#include "fuzz_check.h"
#include "platform/mutex.h"

namespace {

// The writer reads a task's bounds, not the engine's segment size: small
// segments let the fuzzer try many answers a second.
constexpr int64_t kSegment = 4096;

// The planned file: every byte tells its offset apart from its neighbours'.
char fileByte(int64_t offset) { return static_cast<char>((offset * 7 + offset / 251) & 0xff); }
// A byte that is not the file's at that offset.
char otherByte(int64_t offset) { return static_cast<char>(fileByte(offset) ^ 0x5a); }

class Input {
public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t number(uint32_t below) {
    const uint32_t value = static_cast<uint32_t>(byte()) << 8 | byte();
    return below == 0 ? 0 : value % below;
  }
  // Printable text for a header value that names nothing the writer reads.
  std::string text() {
    std::string value;
    for (uint32_t n = number(40); n > 0; --n) value += static_cast<char>(' ' + byte() % 95);
    return value;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The target file, made once and emptied for every input, and a descriptor
// to read it back through.
struct Target {
  zk::engine::TargetFile file;
  int reader = -1;
};

Target& target() {
  static Target* made = [] {
    char name[] = "/tmp/zk-segment-fuzz-XXXXXX";
    auto* target = new Target;
    target->reader = ::mkstemp(name);
    if (target->reader < 0 || !target->file.open(name)) std::abort();
    ::unlink(name);
    return target;
  }();
  return *made;
}

struct Answer {
  int status = 0;
  std::vector<std::string> lines; // header lines after the status line
  bool truthful = false;          // the body carries the file's bytes ...
  int64_t base = 0;               // ... from this offset
  int64_t claimedEnd = 0;         // ... up to here (exclusive); other bytes after it
  int64_t bodyLength = 0;
};

// One answer to a request for the task's bytes from its position on.
Answer makeAnswer(Input& in, const zk::engine::DownloadTask& task) {
  Answer answer;
  const int64_t planned = task.contentLength;
  const int64_t position = task.next();
  const uint8_t kind = in.byte();
  const int status = (kind % 5 == 0) ? 200 : (kind % 5 == 1) ? 404 : 206;
  answer.status = status;

  // Where the range starts, near the position, and how long it is.
  const int64_t first = std::max<int64_t>(0, position + static_cast<int64_t>(in.number(600)) - 300);
  const int64_t length = 1 + static_cast<int64_t>(in.number(3 * kSegment));
  const int64_t last = std::min(first + length, planned) - 1;
  const uint8_t rangeForm = in.byte() % 6;
  const uint8_t lengthForm = in.byte() % 4;
  const uint8_t coding = in.byte() % 4;
  const uint8_t transfer = in.byte() % 3;

  int64_t rangeTotal = 0;
  if (status == 206 && last >= first) {
    switch (rangeForm) {
    case 0: rangeTotal = planned; break;
    case 1: rangeTotal = planned + 1; break;
    case 2:
      answer.lines.push_back("Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/*");
      break;
    case 3: answer.lines.push_back("Content-Range: bytes */" + std::to_string(planned)); break;
    case 4:
      answer.lines.push_back("content-range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                             std::to_string(planned));
      rangeTotal = -planned; // told in lower case: still the truth
      break;
    default: break;
    }
    if (rangeTotal > 0) {
      answer.lines.push_back("Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                             std::to_string(rangeTotal));
    }
  }
  int64_t declaredLength = -1;
  switch (lengthForm) {
  case 0: declaredLength = planned; break;
  case 1: declaredLength = status == 206 ? last - first + 1 : 4096; break;
  case 2: declaredLength = planned - 1; break;
  default: break;
  }
  if (declaredLength >= 0) answer.lines.push_back("Content-Length: " + std::to_string(declaredLength));
  if (coding == 1) answer.lines.push_back("Content-Encoding: identity");
  if (coding == 2) answer.lines.push_back("Content-Encoding: gzip");
  if (coding == 3) answer.lines.push_back("CONTENT-ENCODING: br");
  if (transfer == 1) answer.lines.push_back("Transfer-Encoding: chunked");
  if (transfer == 2) answer.lines.push_back("Transfer-Encoding: gzip, chunked");
  for (uint32_t n = in.number(3); n > 0; --n) answer.lines.push_back("X-Edge-" + std::to_string(n) + ": " + in.text());
  // Header lines come in any order.
  for (size_t i = answer.lines.size(); i > 1; --i)
    std::swap(answer.lines[i - 1], answer.lines[in.number(static_cast<uint32_t>(i))]);

  const bool plain = coding <= 1 && transfer != 2;
  if (status == 206 && plain && (rangeTotal == planned || rangeTotal == -planned)) {
    answer.truthful = true;
    answer.base = first;
    answer.claimedEnd = last + 1;
    answer.bodyLength = last - first + 1 + static_cast<int64_t>(in.number(300)); // a server may run on
  } else if (status == 200 && plain && transfer == 0 && declaredLength == planned) {
    answer.truthful = true;
    answer.claimedEnd = planned;
    // The length frames the body: no more arrives.
    answer.bodyLength = std::min<int64_t>(planned, task.end + static_cast<int64_t>(in.number(300)));
  } else {
    answer.base = status == 206 ? first : 0;
    answer.bodyLength = 1 + static_cast<int64_t>(in.number(3 * kSegment));
  }
  return answer;
}

void feed(zk::engine::SegmentWriter& writer, Input& in, const Answer& answer) {
  if (in.byte() % 4 == 0) {
    // An interim answer first; nothing it says may count.
    writer.onHeaderLine("HTTP/1.1 100 Continue\r\n");
    writer.onHeaderLine("Content-Range: bytes 0-9/1\r\n");
    writer.onHeaderLine("\r\n");
  }
  writer.onHeaderLine("HTTP/1.1 " + std::to_string(answer.status) + " X\r\n");
  for (const std::string& line : answer.lines) writer.onHeaderLine(line + "\r\n");
  writer.onHeaderLine("\r\n");
  std::vector<char> piece;
  for (int64_t sent = 0; sent < answer.bodyLength;) {
    const auto size = static_cast<int64_t>(
        std::min<uint32_t>(1 + in.number(kSegment), static_cast<uint32_t>(answer.bodyLength - sent)));
    piece.resize(static_cast<size_t>(size));
    for (int64_t i = 0; i < size; ++i) {
      const int64_t offset = answer.base + sent + i;
      piece[static_cast<size_t>(i)] =
          answer.truthful && offset < answer.claimedEnd ? fileByte(offset) : otherByte(offset);
    }
    if (writer.onBodyChunk(piece.data(), piece.size()) != piece.size()) break;
    sent += size;
  }
}

// The bytes the task counts as written are the file's.
void checkSegment(int reader, const zk::engine::DownloadTask& task) {
  const int64_t end = task.next();
  ZK_FUZZ_CHECK(end >= task.StartPos && end <= task.end);
  std::string held(static_cast<size_t>(end - task.StartPos), '\0');
  const ssize_t got = ::pread(reader, held.data(), held.size(), task.StartPos);
  ZK_FUZZ_CHECK(got == static_cast<ssize_t>(held.size()));
  for (int64_t offset = task.StartPos; offset < end; ++offset) {
    ZK_FUZZ_CHECK(held[static_cast<size_t>(offset - task.StartPos)] == fileByte(offset));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Target& file = target();
  file.file.resize(0);

  // The three segments of a file of a little more than three.
  const int64_t planned = 3 * kSegment + in.byte();
  zk::engine::DownloadTask tasks[3];
  for (int i = 0; i < 3; ++i) {
    zk::engine::DownloadTask& task = tasks[i];
    task.TaskId = i + 1;
    task.StartPos = i * kSegment;
    task.end = i < 2 ? (i + 1) * kSegment : planned;
    task.lastSegment = i == 2;
    task.contentLength = planned;
  }

  zk::platform::Mutex lock;
  zk::engine::SegmentRun run;
  zk::engine::SegmentWriter writer;
  int from = in.byte() % 3;
  for (int attempt = 0; attempt < 6 && !in.empty(); ++attempt) {
    while (from < 3 && tasks[from].isComplete()) ++from;
    if (from == 3) break;
    // A run goes on only through segments not begun, as the table forms it.
    std::vector<zk::engine::DownloadTask*> members{&tasks[from]};
    for (int next = from + 1, wanted = in.byte() % 3; next < 3 && wanted > 0; ++next, --wanted) {
      if (tasks[next].written != 0) break;
      members.push_back(&tasks[next]);
    }
    for (zk::engine::DownloadTask* task : members) task->TaskStatus = zk::engine::TASK_RUNNING;
    run.assign(members);
    writer.begin(&run, &file.file, &lock);
    const Answer answer = makeAnswer(in, tasks[from]);
    feed(writer, in, answer);
    writer.end();
    run.finish(0, 0, 0);
    for (const zk::engine::DownloadTask& task : tasks) {
      checkSegment(file.reader, task);
      ZK_FUZZ_CHECK(task.TaskStatus != zk::engine::TASK_FINISHED || task.isComplete());
    }
  }
  return 0;
}
