#include "engine/segment_writer.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "support/manual_clock.h"
#include "support/scoped_seam.h"

namespace zk::engine {
namespace {

// A content whose every byte tells its offset apart from its neighbours'.
std::string content(int64_t size) {
  std::string text(static_cast<size_t>(size), '\0');
  for (int64_t i = 0; i < size; ++i) text[static_cast<size_t>(i)] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return text;
}

class SegmentWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/zk-segment-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path = name;
    ASSERT_TRUE(file.open(path));
  }
  void TearDown() override { ::unlink(path.c_str()); }

  // Task 2 of a 3 MiB file (bytes 1048576..2097151), or the last one.
  void planTask(bool last) {
    task.TaskId = last ? 3 : 2;
    task.StartPos = last ? 2 * SEGMENT_SIZE : SEGMENT_SIZE;
    task.end = last ? 3 * SEGMENT_SIZE : 2 * SEGMENT_SIZE;
    task.written = 0;
    task.lastSegment = last;
    task.contentLength = 3 * SEGMENT_SIZE;
  }

  // Feeds one answer as one attempt; returns false when the writer ended the
  // transfer. headers: header lines, each ended by "\r\n"; a range alone
  // ("bytes a-b/c") stands for its Content-Range line.
  bool answer(const std::string& status, const std::string& headers, int64_t bodyStart, int64_t bodyEnd,
              size_t chunk = 65536) {
    beginAttempt();
    return answerFor(writer, status, headers, bodyStart, bodyEnd, chunk);
  }

  // The same for a writer whose attempt has begun: the headers, then the
  // body's bytes of body (source unless given) from bodyStart to bodyEnd.
  bool answerFor(SegmentWriter& to, const std::string& status, const std::string& headers, int64_t bodyStart,
                 int64_t bodyEnd, size_t chunk = 65536, const std::string* body = nullptr) {
    sendHeaders(to, status, headers);
    const bool taken = feedBody(to, body != nullptr ? *body : source, bodyStart, bodyEnd, chunk);
    to.end();
    return taken;
  }

  static void sendHeaders(SegmentWriter& to, const std::string& status, const std::string& headers) {
    to.onHeaderLine(status + "\r\n");
    const std::string lines = headers.rfind("bytes ", 0) == 0 ? "Content-Range: " + headers + "\r\n" : headers;
    for (size_t at = 0; at < lines.size();) {
      const size_t end = lines.find("\r\n", at) + 2;
      to.onHeaderLine(std::string_view(lines).substr(at, end - at));
      at = end;
    }
    to.onHeaderLine("\r\n");
  }

  static bool feedBody(SegmentWriter& to, const std::string& body, int64_t from, int64_t end, size_t chunk) {
    bool taken = true;
    for (int64_t at = from; at < end && taken; at += static_cast<int64_t>(chunk)) {
      const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk), end - at));
      taken = to.onBodyChunk(body.data() + at, n) == n;
    }
    return taken;
  }

  // Starts an attempt at the one task of the fixture.
  void beginAttempt() {
    run.assign({&task});
    writer.begin(&run, &file, &lock);
  }

  std::string written() {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  const std::string source = content(3 * SEGMENT_SIZE);
  std::string path;
  TargetFile file;
  zk::platform::Mutex lock;
  DownloadTask task;
  SegmentRun run;
  SegmentWriter writer;
};

// The three tasks of a 3 MiB file, fetched as runs.
class SegmentRunWriterTest : public SegmentWriterTest {
protected:
  void SetUp() override {
    SegmentWriterTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      DownloadTask& t = tasks[i];
      t.TaskId = i + 1;
      t.StartPos = i * SEGMENT_SIZE;
      t.end = (i + 1) * SEGMENT_SIZE;
      t.written = 0;
      t.lastSegment = i == 2;
      t.contentLength = 3 * SEGMENT_SIZE;
      t.TaskStatus = TASK_RUNNING;
      t.holders = 0;
    }
  }
  void beginRun(std::vector<DownloadTask*> members) {
    run.assign(std::move(members));
    writer.begin(&run, &file, &lock);
  }
  std::vector<int32_t> statuses() const {
    return {tasks[0].TaskStatus.load(), tasks[1].TaskStatus.load(), tasks[2].TaskStatus.load()};
  }
  // An idle worker's request for the second part of the last task, cut at
  // at: it holds the task too and its answer begins there. False when the
  // task cannot be held once more.
  bool beginSecondPart(SegmentRun& part, SegmentWriter& to, int64_t at) {
    if (!tasks[2].holdAlso()) return false;
    part.share(&tasks[2], DownloadTask::Part::second);
    to.begin(&part, &file, &lock);
    sendHeaders(to, "HTTP/1.1 206 Partial Content", "bytes " + std::to_string(at) + "-3145727/3145728");
    return true;
  }

  DownloadTask tasks[3];
};

TEST_F(SegmentWriterTest, RangeAnswerFillsTheSegmentExactly) {
  planTask(false);
  const int64_t s = task.StartPos, e = task.endPos();
  EXPECT_TRUE(answer("HTTP/1.1 206 Partial Content", "bytes 1048576-2097151/3145728", s, e + 1));
  EXPECT_EQ(task.written, SEGMENT_SIZE);
  EXPECT_EQ(task.downloadedPos(), e);
  EXPECT_TRUE(task.isComplete());
  EXPECT_EQ(written().substr(static_cast<size_t>(s)), source.substr(static_cast<size_t>(s), SEGMENT_SIZE));
}

TEST_F(SegmentWriterTest, OneByteShortIsNotComplete) {
  planTask(false);
  const int64_t s = task.StartPos, e = task.endPos();
  // The transfer is cut right before the segment's last byte.
  answer("HTTP/1.1 206 Partial Content", "bytes 1048576-2097151/3145728", s, e);
  EXPECT_EQ(task.written, SEGMENT_SIZE - 1);
  EXPECT_EQ(task.downloadedPos(), e);
  EXPECT_FALSE(task.isComplete());
  // The next attempt asks for that one byte and completes the segment.
  EXPECT_TRUE(answer("HTTP/1.1 206 Partial Content", "bytes 2097151-2097151/3145728", e, e + 1));
  EXPECT_TRUE(task.isComplete());
  EXPECT_EQ(written().substr(static_cast<size_t>(s)), source.substr(static_cast<size_t>(s), SEGMENT_SIZE));
}

TEST_F(SegmentWriterTest, LastSegmentEndsAtTheContentLength) {
  planTask(true);
  EXPECT_TRUE(answer("HTTP/1.1 206 Partial Content", "bytes 2097152-3145727/3145728", task.StartPos, task.end));
  EXPECT_EQ(task.written, SEGMENT_SIZE);
  EXPECT_EQ(task.downloadedPos(), task.endPos());
  EXPECT_TRUE(task.isComplete());
  EXPECT_EQ(written().size(), source.size());
}

TEST_F(SegmentWriterTest, WholeFileAnswerWritesOnlyTheSegmentAtItsPlace) {
  planTask(false);
  // A server that ignores the range sends the file from byte 0.
  EXPECT_FALSE(answer("HTTP/1.1 200 OK", "Content-Length: 3145728\r\n", 0, static_cast<int64_t>(source.size())));
  EXPECT_TRUE(task.isComplete());
  const std::string data = written();
  ASSERT_EQ(data.size(), static_cast<size_t>(2 * SEGMENT_SIZE));
  EXPECT_EQ(data.substr(SEGMENT_SIZE), source.substr(SEGMENT_SIZE, SEGMENT_SIZE));
  EXPECT_EQ(data.substr(0, SEGMENT_SIZE), std::string(SEGMENT_SIZE, '\0'));
}

TEST_F(SegmentWriterTest, UnusableAnswersWriteNothing) {
  const struct {
    const char* status;
    const char* range; // or header lines
    int64_t bodyStart;
  } cases[] = {
      {"HTTP/1.1 404 Not Found", "Content-Length: 3145728\r\n", 0},
      {"HTTP/1.1 500 Internal Server Error", "", 0},
      {"HTTP/1.1 302 Found", "", 0},
      // A range that starts after the segment's position would leave a hole.
      {"HTTP/1.1 206 Partial Content", "bytes 1052672-2097151/3145728", 1052672},
      {"HTTP/1.1 206 Partial Content", "", SEGMENT_SIZE},
      {"HTTP/1.1 206 Partial Content", "bytes */3145728", SEGMENT_SIZE},
      // A content of unknown size cannot be told to be the planned file.
      {"HTTP/1.1 206 Partial Content", "bytes 1048576-2097151/*", SEGMENT_SIZE},
      // The right range of a file of another size: other content.
      {"HTTP/1.1 206 Partial Content", "bytes 1048576-2097151/3146728", SEGMENT_SIZE},
      // A 200 without a length, ended by closing the connection or sent in
      // chunks: a busy mirror's error page looks just like this.
      {"HTTP/1.1 200 OK", "", 0},
      {"HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", 0},
      {"HTTP/1.1 200 OK", "Content-Length: 3145728\r\nTransfer-Encoding: chunked\r\n", 0},
      {"HTTP/1.1 200 OK", "Content-Length: 4096\r\n", 0},
      // Coded bodies are not the file's bytes, whatever range they claim.
      {"HTTP/1.1 206 Partial Content", "Content-Range: bytes 1048576-2097151/3145728\r\nContent-Encoding: gzip\r\n",
       SEGMENT_SIZE},
      {"HTTP/1.1 200 OK", "content-encoding: br\r\nContent-Length: 3145728\r\n", 0},
      {"HTTP/1.1 206 Partial Content",
       "Content-Range: bytes 1048576-2097151/3145728\r\nTransfer-Encoding: gzip, chunked\r\n", SEGMENT_SIZE},
  };
  for (const auto& c : cases) {
    planTask(false);
    EXPECT_FALSE(answer(c.status, c.range, c.bodyStart, c.bodyStart + 4096)) << c.status << " " << c.range;
    EXPECT_EQ(task.written, 0) << c.status << " " << c.range;
    EXPECT_EQ(written().size(), 0u) << c.status << " " << c.range;
  }
}

TEST_F(SegmentWriterTest, IdentityCodingAndChunkedRangesAreUsable) {
  planTask(false);
  const int64_t s = task.StartPos, e = task.endPos();
  EXPECT_TRUE(answer("HTTP/1.1 206 Partial Content",
                     "Content-Encoding: identity\r\nTransfer-Encoding: chunked\r\n"
                     "Content-Range: bytes 1048576-2097151/3145728\r\n",
                     s, e + 1));
  EXPECT_TRUE(task.isComplete());
  EXPECT_EQ(written().substr(static_cast<size_t>(s)), source.substr(static_cast<size_t>(s), SEGMENT_SIZE));
}

TEST_F(SegmentWriterTest, BytesPastTheClaimedRangeAreNotTaken) {
  planTask(false);
  const int64_t s = task.StartPos;
  // The answer claims 100 bytes but its body runs on (no length to stop it).
  EXPECT_FALSE(answer("HTTP/1.1 206 Partial Content", "bytes 1048576-1048675/3145728", s, s + 4096));
  EXPECT_EQ(task.next(), s + 100);
  EXPECT_EQ(written().size(), static_cast<size_t>(s + 100));
}

TEST_F(SegmentWriterTest, AnInterimAnswerSaysNothingOfTheFinalOne) {
  planTask(false);
  beginAttempt();
  for (const char* line :
       {"HTTP/1.1 100 Continue\r\n", "Content-Encoding: gzip\r\n", "\r\n", "HTTP/1.1 206 Partial Content\r\n",
        "Content-Range: bytes 1048576-2097151/3145728\r\n", "\r\n"}) {
    writer.onHeaderLine(line);
  }
  EXPECT_EQ(writer.onBodyChunk(source.data() + task.StartPos, 4096), 4096u);
  writer.end();
  EXPECT_EQ(task.written, 4096);
}

TEST_F(SegmentWriterTest, RangeStartingBeforeThePositionSkipsWhatIsThere) {
  planTask(false);
  task.written = 1000;
  EXPECT_TRUE(answer("HTTP/1.1 206 Partial Content", "bytes 1048576-2097151/3145728", task.StartPos, task.end, 300));
  EXPECT_TRUE(task.isComplete());
  const std::string data = written();
  EXPECT_EQ(data.substr(SEGMENT_SIZE + 1000), source.substr(SEGMENT_SIZE + 1000, SEGMENT_SIZE - 1000));
  EXPECT_EQ(data.substr(SEGMENT_SIZE, 1000), std::string(1000, '\0'));
}

TEST_F(SegmentWriterTest, GatheredBytesCountOnlyOnceTheyAreInTheFile) {
  zk::test::ManualClock clock(0xFFFFFFF0u); // the tick count wraps on the way
  const zk::test::ScopedClock clockInstalled(clock);
  planTask(false);
  const int64_t s = task.StartPos;
  beginAttempt();
  writer.onHeaderLine("HTTP/1.1 206 Partial Content\r\n");
  writer.onHeaderLine("Content-Range: bytes 1048576-2097151/3145728\r\n");
  int64_t fed = 0;
  const auto feed = [&](size_t n) {
    ASSERT_EQ(writer.onBodyChunk(source.data() + s + fed, n), n);
    fed += static_cast<int64_t>(n);
  };
  const auto inFile = [&](int64_t n) {
    EXPECT_EQ(task.written, n);
    EXPECT_EQ(written().substr(static_cast<size_t>(s)), source.substr(static_cast<size_t>(s), static_cast<size_t>(n)));
  };

  // A few packets of a slow link wait for company, uncounted.
  feed(1400);
  feed(2800);
  EXPECT_EQ(task.written, 0);
  EXPECT_EQ(written().size(), 0u);
  // Once the first of them waited long enough, the next chunk writes them all.
  clock.advance(SegmentWriter::kBatchMs);
  feed(1400);
  inFile(5600);
  // A full batch is written at once, however little time passed.
  while (fed + 16384 - 5600 < static_cast<int64_t>(SegmentWriter::kBatchBytes)) feed(16384);
  inFile(5600);
  feed(16384);
  inFile(fed);
  // The end of the attempt writes the rest: a transfer cut in the middle of
  // a batch keeps every byte it received.
  feed(777);
  inFile(fed - 777);
  writer.end();
  inFile(fed);
}

TEST_F(SegmentRunWriterTest, EachTaskOfARunIsFinishedAsItsLastByteArrives) {
  beginRun({&tasks[0], &tasks[1], &tasks[2]});
  sendHeaders(writer, "HTTP/1.1 206 Partial Content", "bytes 0-3145727/3145728");
  ASSERT_TRUE(feedBody(writer, source, 0, SEGMENT_SIZE + 1000, 65536));
  EXPECT_EQ(statuses(), (std::vector<int32_t>{TASK_FINISHED, TASK_RUNNING, TASK_RUNNING}));
  EXPECT_TRUE(tasks[0].isComplete());
  ASSERT_TRUE(feedBody(writer, source, SEGMENT_SIZE + 1000, 3 * SEGMENT_SIZE, 65536));
  writer.end();
  EXPECT_EQ(statuses(), (std::vector<int32_t>{TASK_FINISHED, TASK_FINISHED, TASK_FINISHED}));
  EXPECT_EQ(written(), source);
  EXPECT_EQ(writer.bytesWritten(), 3 * SEGMENT_SIZE);
}

TEST_F(SegmentRunWriterTest, AnAnswerThatEndsEarlyLeavesTheRestOfTheRunAsItWas) {
  const int64_t half = SEGMENT_SIZE + SEGMENT_SIZE / 2;
  const struct {
    const char* what;
    const char* status;
    const char* headers;
    int64_t bodyEnd;
    bool taken;       // every byte sent was taken
    int64_t secondAt; // where task 2 stands afterwards
  } cases[] = {
      // The connection is cut in the middle of task 2.
      {"cut", "HTTP/1.1 206 Partial Content", "bytes 0-3145727/3145728", half, true, half},
      // The server answers only the first segment of the range.
      {"boundary", "HTTP/1.1 206 Partial Content", "bytes 0-1048575/3145728", SEGMENT_SIZE, true, SEGMENT_SIZE},
  };
  for (const auto& c : cases) {
    SetUp();
    beginRun({&tasks[0], &tasks[1], &tasks[2]});
    EXPECT_EQ(answerFor(writer, c.status, c.headers, 0, c.bodyEnd), c.taken) << c.what;
    EXPECT_EQ(statuses(), (std::vector<int32_t>{TASK_FINISHED, TASK_RUNNING, TASK_RUNNING})) << c.what;
    EXPECT_EQ(tasks[1].next(), c.secondAt) << c.what;
    EXPECT_EQ(tasks[2].written, 0) << c.what;
    EXPECT_EQ(written(), source.substr(0, static_cast<size_t>(c.bodyEnd))) << c.what;
    // The run is over; what it did not complete is still the run's to hand back.
    EXPECT_EQ(run.finish(0, 0, 0).size(), 3u) << c.what;
    TearDown();
  }
}

TEST_F(SegmentRunWriterTest, AServerThatIgnoresTheEndOfTheRangeFillsOnlyTheRun) {
  beginRun({&tasks[0], &tasks[1]});
  EXPECT_FALSE(answerFor(writer, "HTTP/1.1 200 OK", "Content-Length: 3145728\r\n", 0, 3 * SEGMENT_SIZE));
  EXPECT_EQ(statuses(), (std::vector<int32_t>{TASK_FINISHED, TASK_FINISHED, TASK_RUNNING}));
  EXPECT_EQ(tasks[2].written, 0);
  EXPECT_EQ(written(), source.substr(0, 2 * SEGMENT_SIZE));
}

// A split: another worker takes over the tail of a run in flight, and both
// answers carry the tail's bytes. Each byte is written once, by the worker
// that holds its task.
TEST_F(SegmentRunWriterTest, ASplitRunWritesTheSharedBytesOnce) {
  beginRun({&tasks[0], &tasks[1], &tasks[2]});
  sendHeaders(writer, "HTTP/1.1 206 Partial Content", "bytes 0-3145727/3145728");
  ASSERT_TRUE(feedBody(writer, source, 0, 100000, 4096));
  EXPECT_EQ(run.unstartedCount(), 2u);
  SegmentRun tail;
  tail.assign(run.takeUnstarted(1));
  EXPECT_EQ(tail.current(), &tasks[2]);
  EXPECT_EQ(run.unstartedCount(), 1u);

  SegmentWriter other;
  other.begin(&tail, &file, &lock);
  EXPECT_TRUE(answerFor(other, "HTTP/1.1 206 Partial Content", "bytes 2097152-3145727/3145728", 2 * SEGMENT_SIZE,
                        3 * SEGMENT_SIZE));
  // The first answer goes on past its run's new end with bytes that would
  // spoil the tail if they were written.
  std::string spoiled = source;
  std::fill(spoiled.begin() + 2 * SEGMENT_SIZE, spoiled.end(), 'x');
  EXPECT_FALSE(feedBody(writer, spoiled, 100000, 3 * SEGMENT_SIZE, 65536 + 17));
  writer.end();

  EXPECT_EQ(statuses(), (std::vector<int32_t>{TASK_FINISHED, TASK_FINISHED, TASK_FINISHED}));
  EXPECT_EQ(written(), source);
  EXPECT_EQ(writer.bytesWritten(), 2 * SEGMENT_SIZE);
  EXPECT_EQ(other.bytesWritten(), SEGMENT_SIZE);
  EXPECT_EQ(run.finish(0, 0, 0).size(), 2u);
}

// More than one batch of the writer: fed this much of an answer, the writer
// has put part of it into the file and holds the rest gathered.
constexpr int64_t kPastOneBatch = static_cast<int64_t>(SegmentWriter::kBatchBytes * 3 / 2);

// The end of a download: a second request fetches the rest of a task in
// flight, from the task's next unwritten byte, and the two answers race,
// arriving in pieces of different sizes. Each byte is written once, by
// whichever writer has it first, the file holds the task's bytes, and the
// writer that falls behind stops once the task is complete.
TEST_F(SegmentRunWriterTest, TwoRequestsForOneRestWriteEachByteOnce) {
  const struct {
    const char* what;
    size_t first;  // bytes per step of the first answer
    size_t second; // of the second
  } cases[] = {
      {"the second overtakes", 4096, 65536 + 17},
      {"the first keeps ahead", 32768, 1400},
      {"side by side", 8192, 8192},
  };
  const int64_t from = 2 * SEGMENT_SIZE;
  const int64_t end = 3 * SEGMENT_SIZE;
  for (const auto& c : cases) {
    SetUp();
    beginRun({&tasks[2]});
    sendHeaders(writer, "HTTP/1.1 206 Partial Content", "bytes 2097152-3145727/3145728");
    ASSERT_TRUE(feedBody(writer, source, from, from + kPastOneBatch, 4096)) << c.what;
    // Part of that is in the file, the rest gathered.
    const int64_t restFrom = tasks[2].next();
    ASSERT_GT(restFrom, from) << c.what;
    ASSERT_LT(restFrom, from + kPastOneBatch) << c.what;

    SegmentRun second;
    ASSERT_TRUE(tasks[2].holdAlso()) << c.what;
    second.share(&tasks[2], DownloadTask::Part::first);
    EXPECT_EQ(tasks[2].holders, 2) << c.what;
    SegmentWriter other;
    other.begin(&second, &file, &lock);
    sendHeaders(other, "HTTP/1.1 206 Partial Content", "bytes " + std::to_string(restFrom) + "-3145727/3145728");

    int64_t firstAt = from + kPastOneBatch, secondAt = restFrom;
    bool firstGoes = true, secondGoes = true;
    while ((firstGoes && firstAt < end) || (secondGoes && secondAt < end)) {
      if (firstGoes && firstAt < end) {
        const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(c.first), end - firstAt));
        firstGoes = writer.onBodyChunk(source.data() + firstAt, n) == n;
        firstAt += static_cast<int64_t>(n);
      }
      if (secondGoes && secondAt < end) {
        const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(c.second), end - secondAt));
        secondGoes = other.onBodyChunk(source.data() + secondAt, n) == n;
        secondAt += static_cast<int64_t>(n);
      }
    }
    writer.end();
    other.end();

    EXPECT_TRUE(tasks[2].isComplete()) << c.what;
    EXPECT_EQ(tasks[2].TaskStatus, TASK_FINISHED) << c.what;
    EXPECT_EQ(written().substr(static_cast<size_t>(from)), source.substr(static_cast<size_t>(from))) << c.what;
    EXPECT_EQ(writer.bytesWritten() + other.bytesWritten(), SEGMENT_SIZE) << c.what;
    // One of them brought the last byte; the other stopped before its end.
    EXPECT_NE(firstGoes, secondGoes) << c.what;
    EXPECT_EQ(writer.covered(), !firstGoes) << c.what;
    EXPECT_EQ(other.covered(), !secondGoes) << c.what;
    EXPECT_TRUE(firstGoes ? firstAt == end : secondAt == end) << c.what;

    // Both let go; the task stays finished and no run holds it.
    for (DownloadTask* held : run.finish(0, 0, 0)) held->letGo();
    for (DownloadTask* held : second.finish(0, 0, 0)) held->letGo();
    EXPECT_EQ(tasks[2].holders, 0) << c.what;
    EXPECT_EQ(tasks[2].TaskStatus, TASK_FINISHED) << c.what;
    TearDown();
  }
}

// The end of a download: a slow task is cut in two, its holder goes on
// with the first part and a second request fetches the second. Whichever
// part completes first, the parts join into one written position, each
// byte is written once, and the holder's answer, which goes on past the
// cut, stops there. Until the parts join only the first counts as written;
// once they have, what is left may be cut again.
TEST_F(SegmentRunWriterTest, ACutTaskIsFetchedInTwoPartsThatJoin) {
  const struct {
    const char* what;
    bool secondFirst; // the second part completes before the first
  } cases[] = {{"the second part first", true}, {"the first part first", false}};
  const int64_t from = 2 * SEGMENT_SIZE;
  const int64_t cutAt = from + 600000;
  const int64_t end = 3 * SEGMENT_SIZE;
  // What lies past the cut in the holder's answer must never reach the file.
  std::string spoiled = source;
  std::fill(spoiled.begin() + cutAt, spoiled.end(), 'x');
  std::string spoiled2 = source;
  std::fill(spoiled2.begin() + cutAt + 400000, spoiled2.end(), 'y');
  for (const auto& c : cases) {
    SetUp();
    beginRun({&tasks[2]});
    sendHeaders(writer, "HTTP/1.1 206 Partial Content", "bytes 2097152-3145727/3145728");
    ASSERT_TRUE(feedBody(writer, source, from, from + kPastOneBatch, 4096)) << c.what;
    {
      const zk::platform::MutexLock guard(lock);
      ASSERT_TRUE(tasks[2].cutAt(cutAt)) << c.what;
      EXPECT_FALSE(tasks[2].cutAt(cutAt + 1000)) << c.what; // once
    }
    SegmentRun second;
    SegmentWriter other;
    ASSERT_TRUE(beginSecondPart(second, other, cutAt)) << c.what;
    if (c.secondFirst) {
      EXPECT_TRUE(feedBody(other, source, cutAt, end, 8192)) << c.what;
      other.end();
      EXPECT_FALSE(tasks[2].isComplete()) << c.what;
      EXPECT_LT(tasks[2].written, cutAt - from) << c.what; // the second part is not counted yet
      EXPECT_EQ(tasks[2].beyond, end - cutAt) << c.what;
      EXPECT_FALSE(feedBody(writer, spoiled, from + kPastOneBatch, end, 65536 + 17)) << c.what;
      writer.end();
      EXPECT_FALSE(other.covered()) << c.what;
      EXPECT_EQ(writer.bytesWritten() + other.bytesWritten(), SEGMENT_SIZE) << c.what;
    } else {
      ASSERT_TRUE(feedBody(other, source, cutAt, cutAt + 200000, 8192)) << c.what;
      EXPECT_FALSE(feedBody(writer, spoiled, from + kPastOneBatch, end, 65536 + 17)) << c.what;
      writer.end();
      // Joined: the second part's writer goes on from the joined position,
      // as the task's first part, which may be cut again.
      EXPECT_EQ(tasks[2].cut, 0) << c.what;
      EXPECT_GE(tasks[2].written, cutAt - from) << c.what;
      ASSERT_TRUE(feedBody(other, source, cutAt + 200000, cutAt + 300000, 8192)) << c.what;
      EXPECT_EQ(second.part(), DownloadTask::Part::first) << c.what;
      const int64_t again = cutAt + 400000;
      {
        const zk::platform::MutexLock guard(lock);
        ASSERT_TRUE(tasks[2].cutAt(again)) << c.what;
      }
      SegmentRun third;
      SegmentWriter last;
      ASSERT_TRUE(beginSecondPart(third, last, again)) << c.what;
      EXPECT_TRUE(feedBody(last, source, again, end, 4096)) << c.what;
      last.end();
      EXPECT_FALSE(feedBody(other, spoiled2, cutAt + 300000, end, 8192)) << c.what;
      other.end();
      EXPECT_TRUE(other.covered()) << c.what;
      EXPECT_EQ(last.bytesWritten(), end - again) << c.what;
      EXPECT_EQ(writer.bytesWritten() + other.bytesWritten() + last.bytesWritten(), SEGMENT_SIZE) << c.what;
    }
    EXPECT_TRUE(writer.covered()) << c.what;
    EXPECT_TRUE(tasks[2].isComplete()) << c.what;
    EXPECT_EQ(tasks[2].cut, 0) << c.what;
    EXPECT_EQ(tasks[2].TaskStatus, TASK_FINISHED) << c.what;
    EXPECT_EQ(written().substr(static_cast<size_t>(from)), source.substr(static_cast<size_t>(from))) << c.what;
    TearDown();
  }
}

// Who decides whether a task waits again: the run that lets go last. A rest
// is shared only while a run holds it.
TEST_F(SegmentRunWriterTest, TheLastRunToLetGoOfAnUnfinishedTaskPutsItBack) {
  DownloadTask& t = tasks[1];
  EXPECT_FALSE(t.holdAlso());
  EXPECT_EQ(t.holders, 0);
  t.hold();
  ASSERT_TRUE(t.holdAlso());
  t.written = 1000;
  t.letGo();
  EXPECT_EQ(t.TaskStatus, TASK_RUNNING); // the other run goes on with it
  t.letGo();
  EXPECT_EQ(t.TaskStatus, TASK_TRIED);
  EXPECT_FALSE(t.holdAlso());

  // A cut task whose first part nobody fetches any more is one part again:
  // what its second part had is fetched again with it.
  t.hold();
  ASSERT_TRUE(t.cutAt(t.StartPos + 500000));
  t.wrotePart(DownloadTask::Part::second, 1000);
  EXPECT_EQ(t.partNext(DownloadTask::Part::second), t.StartPos + 501000);
  EXPECT_EQ(t.written, 1000);
  t.letGo();
  EXPECT_EQ(t.TaskStatus, TASK_TRIED);
  EXPECT_EQ(t.cut, 0);
  EXPECT_EQ(t.beyond, 0);
  EXPECT_EQ(t.partNext(DownloadTask::Part::second), t.next());
}

// A writer that shares the download's answers: it reports what contradicts
// the plan and keeps the one stream of a server without ranges.
class SharedAnswersWriterTest : public SegmentRunWriterTest {
protected:
  void beginShared(SegmentWriter& to, SegmentRun& on, std::vector<DownloadTask*> members) {
    on.assign(std::move(members));
    to.begin(&on, &file, &lock, &answers);
  }
  static constexpr const char* kWhole = "Content-Length: 3145728\r\nContent-Type: application/octet-stream\r\n";

  DownloadAnswers answers;
};

TEST_F(SharedAnswersWriterTest, TheFirstWholeFileAnswerWritesAllOfTheFileTheOthersNothing) {
  // Worker A holds the last segment, worker B the first; the server sends
  // all of the file to both.
  beginShared(writer, run, {&tasks[2]});
  sendHeaders(writer, "HTTP/1.1 200 OK", kWhole);
  ASSERT_TRUE(feedBody(writer, source, 0, SEGMENT_SIZE / 2, 65536));
  EXPECT_TRUE(writer.keepsStream());
  EXPECT_TRUE(answers.stream.rangesRefused());

  SegmentWriter other;
  SegmentRun otherRun;
  beginShared(other, otherRun, {&tasks[0]});
  EXPECT_FALSE(answerFor(other, "HTTP/1.1 200 OK", kWhole, 0, 3 * SEGMENT_SIZE));
  EXPECT_EQ(other.bytesWritten(), 0);
  EXPECT_FALSE(other.keepsStream());

  // The bytes before the keeper's own run land as well as its own.
  EXPECT_TRUE(feedBody(writer, source, SEGMENT_SIZE / 2, 3 * SEGMENT_SIZE, 65536 + 5));
  writer.end();
  EXPECT_FALSE(writer.keepsStream());
  EXPECT_FALSE(answers.stream.kept());
  EXPECT_EQ(answers.stream.reach(), 3 * SEGMENT_SIZE);
  EXPECT_EQ(written(), source);
  EXPECT_EQ(writer.bytesWritten(), 3 * SEGMENT_SIZE);
  // Its own task is finished; the others are the control thread's to move.
  EXPECT_EQ(tasks[2].TaskStatus, TASK_FINISHED);
  EXPECT_EQ(tasks[0].written, 0);
  tasks[0].markWrittenBefore(answers.stream.reach());
  EXPECT_TRUE(tasks[0].isComplete());
}

TEST_F(SharedAnswersWriterTest, AStreamBeyondItsRunKeepsGoingAndANewOneSkipsWhatIsIn) {
  beginShared(writer, run, {&tasks[0]});
  sendHeaders(writer, "HTTP/1.1 200 OK", kWhole);
  // Cut after a MiB and a half: the run (task 1) is done, the stream is not.
  ASSERT_TRUE(feedBody(writer, source, 0, SEGMENT_SIZE + SEGMENT_SIZE / 2, 65536));
  writer.end();
  EXPECT_EQ(tasks[0].TaskStatus, TASK_FINISHED);
  EXPECT_EQ(answers.stream.reach(), SEGMENT_SIZE + SEGMENT_SIZE / 2);

  // The next stream begins at 0 again; what the file holds is not written
  // twice.
  beginShared(writer, run, {&tasks[1], &tasks[2]});
  EXPECT_TRUE(answerFor(writer, "HTTP/1.1 200 OK", kWhole, 0, 3 * SEGMENT_SIZE, 100000));
  EXPECT_EQ(writer.bytesWritten(), 3 * SEGMENT_SIZE - (SEGMENT_SIZE + SEGMENT_SIZE / 2));
  EXPECT_EQ(statuses(), (std::vector<int32_t>{TASK_FINISHED, TASK_FINISHED, TASK_FINISHED}));
  EXPECT_EQ(written(), source);
}

TEST_F(SharedAnswersWriterTest, AnswersThatContradictThePlanAreReported) {
  answers.validator = "\"v1\"";
  const struct {
    const char* name;
    const char* status;
    std::string headers;
    int64_t otherSize; // 0: none reported
    const char* otherVersion;
  } cases[] = {
      {"206 of another size", "HTTP/1.1 206 Partial Content", "bytes 0-1048575/3146728", 3146728, nullptr},
      {"200 of another size", "HTTP/1.1 200 OK", "Content-Length: 3144728\r\n", 3144728, nullptr},
      // A mirror's error page of its own length is no other file.
      {"200 error page", "HTTP/1.1 200 OK", "Content-Length: 512\r\nContent-Type: text/html\r\n", 0, nullptr},
      {"200 to If-Range, another ETag", "HTTP/1.1 200 OK", std::string(kWhole) + "ETag: \"v2\"\r\n", 0, "\"v2\""},
      {"200 to If-Range, no ETag", "HTTP/1.1 200 OK", kWhole, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    beginShared(writer, run, {&tasks[0]});
    EXPECT_FALSE(answerFor(writer, c.status, c.headers, 0, SEGMENT_SIZE));
    EXPECT_EQ(writer.bytesWritten(), 0);
    const AnswerSignals::Seen seen = answers.signals.take();
    EXPECT_EQ(seen.otherSize.value_or(0), c.otherSize);
    EXPECT_EQ(seen.otherVersion.has_value(), c.otherVersion != nullptr);
    if (c.otherVersion != nullptr && seen.otherVersion) {
      EXPECT_EQ(*seen.otherVersion, c.otherVersion);
    }
    EXPECT_FALSE(answers.stream.rangesRefused());
  }
  // The version asked for, sent whole: the server has no ranges.
  beginShared(writer, run, {&tasks[0]});
  EXPECT_TRUE(answerFor(writer, "HTTP/1.1 200 OK", std::string(kWhole) + "ETag: \"v1\"\r\n", 0, 3 * SEGMENT_SIZE));
  EXPECT_TRUE(answers.stream.rangesRefused());
  EXPECT_FALSE(answers.signals.any());
  EXPECT_EQ(written(), source);
}

} // namespace

} // namespace zk::engine
