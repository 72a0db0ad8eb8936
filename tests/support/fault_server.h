// A scripted HTTP/1.1 server for faults nginx cannot produce: cut or stalled
// bodies, ignored or misreported ranges, error answers for chosen ranges,
// redirect loops, slow links, refused HEADs, signed redirect targets that
// expire, versions (ETag, Last-Modified) that If-Range is checked against.
//
// It listens on a free 127.0.0.1 port and serves one body held in memory for
// any path. Every answer carries "Connection: close" and the connection ends
// after it. Without faults it answers like nginx: HEAD and GET, 200 for the
// whole body, 206 with Content-Range for "Range: bytes=a-b" (b past the end
// is clipped, "a-" and "-n" work), 416 for a start past the end.
//
// What it does is a FaultPlan the test may replace at any time; each request
// reads the plan once when it arrives (a stall also ends when the plan is
// replaced). Replacing the plan re-arms its "once" faults and counts.
//
// Threads: one thread accepts, one thread serves each connection (at most
// kMaxConnections at once; more are closed at once). Every public method is
// safe from any thread. The destructor closes the listening socket, shuts
// down every open connection, ends stalls and joins every thread; it never
// waits for a client.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"

namespace zk::test {

struct FaultPlan {
  // Close the connection after this many body bytes of one GET answer
  // (-1: never). Applies only when the answer's body is longer.
  std::int64_t cutAfterBytes = -1;
  // Close the connection right before sending the byte at this offset of the
  // body (-1: never). Applies to GET answers whose bytes include it.
  std::int64_t cutAtFileOffset = -1;
  // Close the connection after a random number of body bytes, 1 to
  // cutAfterRandomMax, drawn afresh for every GET answer from a generator
  // seeded with cutSeed when the plan is set (-1: never). Applies only when
  // the drawn number is below the body's length.
  std::int64_t cutAfterRandomMax = -1;
  std::uint32_t cutSeed = 1;
  // The cuts above apply to the first GET they match only.
  bool cutOnce = false;

  // After this many body bytes of a GET answer (-1: never; applies only when
  // the body is longer), stop sending and hold the connection for stallMs
  // (0: no limit), then send the rest. Replacing the plan or destroying the
  // server ends every stall at once.
  std::int64_t stallAfterBytes = -1;
  int stallMs = 0;
  // Stall the same way right before the byte at this offset of the body
  // (-1: never), in every GET answer whose bytes include it: a download
  // that reaches it never gets further.
  std::int64_t stallAtFileOffset = -1;
  // The stall applies to the first GET it matches only.
  bool stallOnce = false;

  // Answer a GET with a Range header with 200 and the whole body.
  bool ignoreRange = false;
  // Answer a GET with a range with 206 claiming a range shifted by
  // wrongRangeShift (backwards when forwards would leave the body) and
  // carrying the claimed bytes.
  bool wrongContentRange = false;
  std::int64_t wrongRangeShift = 4096;

  // How the length of a small HTML page is told: a Content-Length, chunks
  // (Transfer-Encoding: chunked), or not at all (the connection closes after
  // it).
  enum class Framing { length, chunked, close };

  // Answer GET requests whose range starts at rangeStart (0 without a Range
  // header) with status and a small HTML page ("Service temporarily
  // unavailable" for a 200, a busy mirror's way), framed as framing says;
  // times < 0: always.
  struct StatusForRange {
    std::int64_t rangeStart = 0;
    int status = 500;
    int times = -1;
    Framing framing = Framing::length;
  };
  std::vector<StatusForRange> statusForRanges{};

  // Every request answers 302 to "/loop-b" when it asked for "/loop-a", and
  // to "/loop-a" otherwise.
  bool redirectLoop = false;
  // A request for "/moved" answers 301 to "/file" (a relative Location).
  bool relativeRedirect = false;

  // The first this many HEAD requests after the plan is set answer 503.
  int failedHeads = 0;
  // HEAD answers report this Content-Length instead of the body's (-1: the
  // body's).
  std::int64_t headContentLength = -1;
  // Whether HEAD and 200 answers carry "Accept-Ranges: bytes".
  bool acceptRangesHeader = true;
  // Every answer carries at least this many bytes of long policy and cookie
  // headers, before its Content-Length, as content-delivery networks send.
  std::size_t headerPadding = 0;
  // GET answers of the file (200 and 206) carry their body gzip-compressed,
  // with "Content-Encoding: gzip" and the compressed length, though nobody
  // asked for it; the Content-Range still names the bytes they stand for.
  bool gzipBodies = false;

  // Every GET answer begins this long after its request came, as over a
  // link with this round trip (0: at once).
  int answerDelayMs = 0;

  // The body goes out in pieces of this size, at most bytesPerSecond (0:
  // unlimited).
  std::size_t chunkSize = 16 * 1024;
  std::int64_t bytesPerSecond = 0;

  // Answer every GET with this status and a small page (0: none), as an
  // overloaded server, or one that limits its clients, refuses them; the
  // ranges of statusForRanges keep their own answers.
  int refuseGetsWith = 0;
  // The value of a Retry-After header on every 429 and 503 answer (empty:
  // none): seconds ("5") or an HTTP date.
  std::string retryAfter{};
  // Instead: a Retry-After HTTP date this many seconds after the answer
  // (0: none).
  int retryAfterDateAhead = 0;
  // HEAD requests answer this status with a small page (0: as usual), as an
  // object store answers an address signed for GET only (403), or a server
  // that allows no HEAD (405, 501).
  int headStatus = 0;
  // HEAD and 200 answers carry "Accept-Ranges: none" (instead of "bytes"
  // or nothing).
  bool acceptRangesNone = false;
  // Answers of the file (200, 206, HEAD) carry this ETag and this
  // Last-Modified header (empty: none). A request whose If-Range names
  // neither gets 200 with the whole body, as nginx answers it.
  std::string etag{};
  std::string lastModified{};
  // A request for "/signed" answers 302 to "/target/N" (N counts the
  // redirects given since the plan was set), like a content-delivery
  // network's signed address; "/target/N" serves the file for
  // redirectLifetimeMs after its redirect was given, then answers 403, as
  // an expired signature does (0: it never expires).
  bool signedRedirect = false;
  int redirectLifetimeMs = 0;
  // A ranged GET with If-Range gets 200 and the whole body, whatever version
  // it names, as from a server that cannot compare them.
  bool ifRangeAlwaysWhole = false;
};

struct RequestRecord {
  std::string method{};
  std::string path{};
  std::string range{};   // the Range header's value, empty without one
  int status = 0;        // the status of the answer
  std::string ifRange{}; // the If-Range header's value, empty without one
};

class FaultServer {
public:
  static constexpr int kMaxConnections = 64;

  // Starts listening at once. Throws std::runtime_error when it cannot.
  explicit FaultServer(std::string body, FaultPlan plan = {});
  ~FaultServer();

  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT/path"; a missing leading "/" on path is added.
  std::string url(std::string_view path = "/file") const;

  void setPlan(FaultPlan plan);
  FaultPlan plan() const;
  // Later requests serve the new body (answers already sending keep theirs).
  void setBody(std::string body);

  int requests() const;
  int getRequests() const;
  int headRequests() const;
  // Body bytes handed to the sockets (file bodies and pages), of every answer
  // since the counters were reset.
  std::int64_t bodyBytesSent() const;
  // Connections accepted and not yet closed by either side. A connection
  // its client has closed no longer counts, even while this side is still
  // about to notice: a client that closes one connection and opens the next
  // is never seen with both open.
  int openConnections() const;
  // The most openConnections() there were when a connection was accepted.
  int maxConcurrentConnections() const;
  std::vector<RequestRecord> requestLog() const;
  // Zeroes the counters and the log; the maximum restarts from the
  // connections open now.
  void resetCounters();

private:
  struct Connection {
    std::thread thread;
    std::atomic<bool> finished{false};
  };
  struct Answer;

  void acceptLoop();
  void serve(platform::UniqueFd socket, Connection* self);
  Answer decide(const RequestRecord& request);
  bool sendBody(int fd, const Answer& answer);
  void countBodyBytes(std::int64_t bytes);
  // Waits until deadline (none: no limit), the stop, or, with
  // endOnPlanChange, a plan newer than planVersion. False when stopping.
  bool pause(std::optional<std::chrono::steady_clock::time_point> deadline, bool endOnPlanChange,
             std::uint64_t planVersion);
  void reapFinished();
  int liveConnectionsLocked() const;

  platform::UniqueFd listener_;
  platform::UniqueFd wakePipeRead_;
  platform::UniqueFd wakePipeWrite_;
  int port_ = 0;
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  std::condition_variable changed_; // plan replaced or stopping
  // Guarded by mutex_:
  bool stopping_ = false;
  FaultPlan plan_;
  std::uint64_t planVersion_ = 0;
  bool cutUsed_ = false;
  bool stallUsed_ = false;
  std::mt19937_64 cutRandom_;
  std::vector<int> statusUses_;
  int headsFailed_ = 0;
  std::shared_ptr<const std::string> body_;
  std::set<int> openSockets_;
  int maxOpen_ = 0;
  int requests_ = 0;
  int gets_ = 0;
  int heads_ = 0;
  std::vector<RequestRecord> log_;
  std::int64_t bodyBytes_ = 0;
  std::vector<std::chrono::steady_clock::time_point> redirectsGiven_; // of signedRedirect, by N

  // Touched only by the accept thread, then by the destructor after it ends.
  std::list<Connection> connections_;
};

} // namespace zk::test
