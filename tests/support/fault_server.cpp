#include "support/fault_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <zlib.h>

namespace zk::test {

namespace {

constexpr std::size_t kMaxRequestHead = 64 * 1024;

std::runtime_error socketError(const char* what) {
  return std::runtime_error(std::string("FaultServer: ") + what + ": " + std::strerror(errno));
}

const char* reasonPhrase(int status) {
  switch (status) {
  case 200: return "OK";
  case 206: return "Partial Content";
  case 301: return "Moved Permanently";
  case 302: return "Found";
  case 400: return "Bad Request";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 416: return "Range Not Satisfiable";
  case 429: return "Too Many Requests";
  case 500: return "Internal Server Error";
  case 502: return "Bad Gateway";
  case 501: return "Not Implemented";
  case 503: return "Service Unavailable";
  default: return "Status";
  }
}

std::string statusPage(int status) {
  const std::string title = status == 200 ? std::string("Service temporarily unavailable")
                                          : std::to_string(status) + " " + reasonPhrase(status);
  return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>\n";
}

// The text in the chunked transfer coding: one chunk and the last one.
std::string inChunks(const std::string& text) {
  char size[32];
  // The chunk size is hexadecimal and counts the text only, not the line ends: 300 bytes give
  // "12c".
  std::snprintf(size, sizeof size, "%zx\r\n", text.size());
  return size + text + "\r\n0\r\n\r\n";
}

std::string gzipped(std::string_view data) {
  z_stream stream{};
  // 31: a gzip header and trailer around the deflate data.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("FaultServer: deflateInit2");
  }
  // With deflateBound() bytes of room, a single deflate() call with Z_FINISH can complete the
  // stream; any result but Z_STREAM_END is therefore an error.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("FaultServer: deflate");
  return out;
}

// "Sun, 03 Jan 2027 13:20:00 GMT", as HTTP writes a date.
std::string httpDate(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

// Header lines of at least `bytes` bytes, of the kind content-delivery
// networks send.
std::string paddingHeaders(std::size_t bytes) {
  std::string lines;
  for (int i = 0; lines.size() < bytes; ++i) {
    lines += "X-Edge-Policy-" + std::to_string(i) + ": " + std::string(96, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  return lines;
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone into an error return; a SIGPIPE would by default end the whole test process.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads up to the blank line that ends the request head. Empty on EOF, error
// or an oversized head.
std::string readRequestHead(int fd) {
  std::string head;
  char buffer[4096];
  // Searches the whole text collected so far, so a blank line split between two recv() calls is
  // still found.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > kMaxRequestHead) return {};
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    head.append(buffer, static_cast<std::size_t>(got));
  }
  return head;
}

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text);
}

std::optional<RequestRecord> parseRequest(const std::string& head) {
  const std::size_t lineEnd = head.find("\r\n");
  const std::string_view requestLine(head.data(), lineEnd);
  const std::size_t firstSpace = requestLine.find(' ');
  const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
  if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos) return std::nullopt;
  RequestRecord request;
  request.method = std::string(requestLine.substr(0, firstSpace));
  request.path = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
  std::size_t position = lineEnd + 2;
  while (position < head.size()) {
    const std::size_t end = head.find("\r\n", position);
    const std::string_view line(head.data() + position, end - position);
    position = end + 2;
    const std::size_t colon = line.find(':');
    if (colon == 5 && ::strncasecmp(line.data(), "range", 5) == 0) request.range = trim(line.substr(colon + 1));
    if (colon == 8 && ::strncasecmp(line.data(), "if-range", 8) == 0) request.ifRange = trim(line.substr(colon + 1));
  }
  return request;
}

std::optional<std::int64_t> parseNumber(std::string_view text) {
  // Eighteen digits are at most 10^18 - 1, which fits in int64_t, so the loop below cannot
  // overflow.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct ByteRange {
  bool valid = false;       // one well-formed "bytes=" range
  bool satisfiable = false; // it overlaps the body
  std::int64_t first = 0;
  std::int64_t last = 0; // inclusive, clipped to the body
};

// One range as nginx reads it: "a-b", "a-", "-n"; anything else is ignored.
ByteRange parseRange(std::string_view header, std::int64_t size) {
  ByteRange range;
  if (header.substr(0, 6) != "bytes=") return range;
  const std::string_view spec = header.substr(6);
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return range;
  const auto from = parseNumber(spec.substr(0, dash));
  const auto to = parseNumber(spec.substr(dash + 1));
  if (from) {
    // An end that is absent means "to the end of the body"; an end that is present but not a
    // number spoils the range.
    if (!to && dash + 1 != spec.size()) return range;
    if (to && *to < *from) return range;
    range.valid = true;
    range.first = *from;
    range.last = to ? std::min(*to, size - 1) : size - 1;
    range.satisfiable = *from < size;
  } else {
    if (dash != 0 || !to) return range;
    range.valid = true;
    range.first = std::max<std::int64_t>(0, size - *to);
    range.last = size - 1;
    range.satisfiable = *to > 0 && size > 0;
  }
  return range;
}

} // namespace

struct FaultServer::Answer {
  std::string head;
  std::string page;                        // a small body of its own (redirects, errors)
  std::shared_ptr<const std::string> body; // the served body, when bodyLength > 0
  std::int64_t bodyStart = 0;
  std::int64_t bodyLength = 0;
  bool withBody = true;    // false for HEAD
  std::int64_t cutAt = -1; // body bytes before the connection closes
  std::int64_t stallAt = -1;
  int stallMs = 0;
  std::size_t chunkSize = 16 * 1024;
  std::int64_t bytesPerSecond = 0;
  int delayMs = 0; // before the head
  std::uint64_t planVersion = 0;
};

// The initialisers after plan_ read the member, not the parameter, which has been moved from; this
// works because plan_ is declared before them. The port is left at 0 so that the kernel picks a
// free one, and getsockname() reads it back. The accept thread starts last, once the descriptors
// it polls exist and nothing after it can throw.
FaultServer::FaultServer(std::string body, FaultPlan plan)
    : plan_(std::move(plan)), cutRandom_(plan_.cutSeed), statusUses_(plan_.statusForRanges.size(), 0),
      body_(std::make_shared<const std::string>(std::move(body))) {
  listener_ = platform::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener_.valid()) throw socketError("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw socketError("bind");
  if (::listen(listener_.get(), 128) != 0) throw socketError("listen");
  if (::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw socketError("getsockname");
  }
  port_ = ntohs(address.sin_port);
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw socketError("pipe");
  wakePipeRead_ = platform::UniqueFd(pipeEnds[0]);
  wakePipeWrite_ = platform::UniqueFd(pipeEnds[1]);
  acceptThread_ = std::thread(&FaultServer::acceptLoop, this);
}

// Setting stopping_ and shutting the sockets down under one lock leaves no gap: acceptLoop()
// either registered a socket before, and it is shut down here, or sees stopping_ and drops it. The
// shutdown wakes threads blocked in recv() or send(), while the descriptors stay with their own
// threads to close. The accept thread is joined first because it alone changes connections_ until
// then.
FaultServer::~FaultServer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (int fd : openSockets_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  const char wake = 'x';
  while (::write(wakePipeWrite_.get(), &wake, 1) < 0 && errno == EINTR) {
  }
  acceptThread_.join();
  for (Connection& connection : connections_) connection.thread.join();
}

std::string FaultServer::url(std::string_view path) const {
  std::string result = "http://127.0.0.1:" + std::to_string(port_);
  if (path.empty() || path.front() != '/') result += '/';
  result += path;
  return result;
}

void FaultServer::setPlan(FaultPlan plan) {
  {
    const std::lock_guard lock(mutex_);
    plan_ = std::move(plan);
    ++planVersion_;
    cutUsed_ = false;
    stallUsed_ = false;
    cutRandom_.seed(plan_.cutSeed);
    statusUses_.assign(plan_.statusForRanges.size(), 0);
    headsFailed_ = 0;
    redirectsGiven_.clear();
  }
  changed_.notify_all();
}

FaultPlan FaultServer::plan() const {
  const std::lock_guard lock(mutex_);
  return plan_;
}

void FaultServer::setBody(std::string body) {
  // Only the pointer is replaced; an answer being sent still owns the old body, which is freed
  // when its last user is done.
  auto shared = std::make_shared<const std::string>(std::move(body));
  const std::lock_guard lock(mutex_);
  body_ = std::move(shared);
}

int FaultServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

int FaultServer::getRequests() const {
  const std::lock_guard lock(mutex_);
  return gets_;
}

int FaultServer::headRequests() const {
  const std::lock_guard lock(mutex_);
  return heads_;
}

std::int64_t FaultServer::bodyBytesSent() const {
  const std::lock_guard lock(mutex_);
  return bodyBytes_;
}

int FaultServer::openConnections() const {
  const std::lock_guard lock(mutex_);
  return liveConnectionsLocked();
}

int FaultServer::maxConcurrentConnections() const {
  const std::lock_guard lock(mutex_);
  return maxOpen_;
}

std::vector<RequestRecord> FaultServer::requestLog() const {
  const std::lock_guard lock(mutex_);
  return log_;
}

void FaultServer::resetCounters() {
  const std::lock_guard lock(mutex_);
  requests_ = gets_ = heads_ = 0;
  bodyBytes_ = 0;
  maxOpen_ = liveConnectionsLocked();
  log_.clear();
}

// The caller must hold mutex_. A zero timeout makes poll() a mere look at the sockets. POLLRDHUP
// shows a client that has closed its end even though the serving thread has not yet removed the
// descriptor. If poll() fails, every registered socket counts as open.
int FaultServer::liveConnectionsLocked() const {
  std::vector<pollfd> sockets;
  for (int fd : openSockets_) sockets.push_back({fd, POLLRDHUP, 0});
  if (::poll(sockets.data(), sockets.size(), 0) < 0) return static_cast<int>(sockets.size());
  return static_cast<int>(std::count_if(sockets.begin(), sockets.end(), [](const pollfd& socket) {
    return (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
  }));
}

void FaultServer::acceptLoop() {
  pollfd watched[2] = {{listener_.get(), POLLIN, 0}, {wakePipeRead_.get(), POLLIN, 0}};
  for (;;) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the listener, so a stop takes precedence over a waiting client. The byte is
    // left in the pipe, as the loop ends here.
    if (watched[1].revents != 0) return;
    platform::UniqueFd socket(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!socket.valid()) continue;
    reapFinished();
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (openSockets_.size() >= kMaxConnections) continue; // closes it
      // Registered before the thread exists, so the destructor can reach the socket from the
      // start, and the count in the next line includes the new connection.
      openSockets_.insert(socket.get());
      maxOpen_ = std::max(maxOpen_, liveConnectionsLocked());
    }
    // serve() keeps a pointer to this element. A std::list leaves it in place when others are
    // added or erased, which a vector would not.
    Connection& connection = connections_.emplace_back();
    connection.thread = std::thread(&FaultServer::serve, this, std::move(socket), &connection);
  }
}

// Runs on the accept thread and needs no lock, since connections_ belongs to that thread. The join
// is short because serve() sets finished as its last step. Ended threads stay in the list until
// the next connection arrives or the server is destroyed.
void FaultServer::reapFinished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->finished) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void FaultServer::serve(platform::UniqueFd socket, Connection* self) {
  const int fd = socket.get();
  try {
    const std::string head = readRequestHead(fd);
    const auto request = head.empty() ? std::nullopt : parseRequest(head);
    if (request) {
      const Answer answer = decide(*request);
      bool complete =
          answer.delayMs <= 0 || pause(std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs),
                                       false, answer.planVersion);
      complete = complete && sendAll(fd, answer.head.data(), answer.head.size());
      if (complete && answer.withBody) {
        if (answer.page.empty()) {
          complete = sendBody(fd, answer);
        } else {
          complete = sendAll(fd, answer.page.data(), answer.page.size());
          if (complete) countBodyBytes(static_cast<std::int64_t>(answer.page.size()));
        }
      }
      // A finished answer ends with FIN after everything; a cut one just
      // closes, so the client sees fewer bytes than announced.
      if (complete) ::shutdown(fd, SHUT_WR);
    }
  } catch (...) {
    // The connection just closes; the test sees the broken answer.
  }
  {
    const std::lock_guard lock(mutex_);
    openSockets_.erase(fd);
  }
  socket.reset();
  self->finished = true;
}

FaultServer::Answer FaultServer::decide(const RequestRecord& request) {
  const std::lock_guard lock(mutex_);
  ++requests_;
  const bool isGet = request.method == "GET";
  const bool isHead = request.method == "HEAD";
  if (isGet) ++gets_;
  if (isHead) ++heads_;
  log_.push_back(request);

  const FaultPlan& plan = plan_;
  Answer answer;
  answer.withBody = !isHead;
  answer.chunkSize = std::max<std::size_t>(1, plan.chunkSize);
  answer.bytesPerSecond = plan.bytesPerSecond;
  if (isGet) answer.delayMs = plan.answerDelayMs;
  answer.planVersion = planVersion_;
  answer.body = body_;
  const std::int64_t size = static_cast<std::int64_t>(body_->size());

  int status = 200;
  std::string extraHeaders;
  const auto usePage = [&](int pageStatus) {
    status = pageStatus;
    answer.page = statusPage(pageStatus);
    answer.bodyLength = static_cast<std::int64_t>(answer.page.size());
  };

  const ByteRange range = parseRange(request.range, size);
  const std::int64_t askedStart = range.valid ? range.first : 0;
  int listedStatus = 0;
  FaultPlan::Framing framing = FaultPlan::Framing::length;
  if (isGet) {
    for (std::size_t i = 0; i < plan.statusForRanges.size(); ++i) {
      const auto& entry = plan.statusForRanges[i];
      if (entry.rangeStart != askedStart || (entry.times >= 0 && statusUses_[i] >= entry.times)) continue;
      ++statusUses_[i];
      listedStatus = entry.status;
      framing = entry.framing;
      break;
    }
  }
  if (isGet && listedStatus == 0 && plan.refuseGetsWith != 0) listedStatus = plan.refuseGetsWith;
  if (isHead && headsFailed_ < plan.failedHeads) {
    ++headsFailed_;
    listedStatus = 503;
  }
  if (isHead && plan.headStatus != 0) listedStatus = plan.headStatus;
  // A signed address that has expired refuses whatever is asked of it.
  bool expired = false;
  if (plan.signedRedirect && request.path.rfind("/target/", 0) == 0 && plan.redirectLifetimeMs > 0) {
    const auto n = parseNumber(std::string_view(request.path).substr(8));
    expired = !n || *n >= static_cast<std::int64_t>(redirectsGiven_.size()) ||
              std::chrono::steady_clock::now() - redirectsGiven_[static_cast<std::size_t>(*n)] >
                  std::chrono::milliseconds(plan.redirectLifetimeMs);
  }
  // If-Range naming another version than the one served asks for all of it.
  const bool versionMatches =
      request.ifRange.empty() ||
      (!plan.ifRangeAlwaysWhole && ((!plan.etag.empty() && request.ifRange == plan.etag) ||
                                    (!plan.lastModified.empty() && request.ifRange == plan.lastModified)));

  if (plan.redirectLoop || (plan.relativeRedirect && request.path == "/moved")) {
    const bool loop = plan.redirectLoop;
    usePage(loop ? 302 : 301);
    extraHeaders += "Location: " + std::string(!loop ? "/file" : request.path == "/loop-a" ? "/loop-b" : "/loop-a");
    extraHeaders += "\r\n";
  } else if (plan.signedRedirect && request.path == "/signed") {
    usePage(302);
    extraHeaders += "Location: /target/" + std::to_string(redirectsGiven_.size()) + "\r\n";
    redirectsGiven_.push_back(std::chrono::steady_clock::now());
  } else if (expired) {
    usePage(403);
  } else if (listedStatus != 0) {
    usePage(listedStatus);
  } else if (isGet && (plan.ignoreRange || (range.valid && !versionMatches))) {
    answer.bodyLength = size;
  } else if (range.valid && !range.satisfiable) {
    usePage(416);
    extraHeaders += "Content-Range: bytes */" + std::to_string(size) + "\r\n";
  } else if (range.valid) {
    status = 206;
    std::int64_t first = range.first;
    const std::int64_t length = range.last - range.first + 1;
    if (isGet && plan.wrongContentRange) {
      first = first + plan.wrongRangeShift < size ? first + plan.wrongRangeShift
                                                  : std::max<std::int64_t>(0, first - plan.wrongRangeShift);
    }
    answer.bodyStart = first;
    answer.bodyLength = std::min(length, size - first);
    extraHeaders += "Content-Range: bytes " + std::to_string(first) + "-" +
                    std::to_string(first + answer.bodyLength - 1) + "/" + std::to_string(size) + "\r\n";
  } else {
    answer.bodyLength = size;
  }

  std::int64_t contentLength = answer.bodyLength;
  if (status == 200 && isHead && plan.headContentLength >= 0) contentLength = plan.headContentLength;
  if ((status == 200 || status == 206) && isGet) {
    const std::int64_t first = answer.bodyStart;
    const std::int64_t length = answer.bodyLength;
    const bool cutArmed = !(plan.cutOnce && cutUsed_);
    if (cutArmed && plan.cutAfterBytes >= 0 && plan.cutAfterBytes < length) answer.cutAt = plan.cutAfterBytes;
    if (cutArmed && plan.cutAfterRandomMax > 0) {
      const auto drawn =
          1 + static_cast<std::int64_t>(cutRandom_() % static_cast<std::uint64_t>(plan.cutAfterRandomMax));
      if (drawn < length) answer.cutAt = answer.cutAt < 0 ? drawn : std::min(answer.cutAt, drawn);
    }
    if (cutArmed && plan.cutAtFileOffset >= first && plan.cutAtFileOffset < first + length) {
      const std::int64_t cut = plan.cutAtFileOffset - first;
      answer.cutAt = answer.cutAt < 0 ? cut : std::min(answer.cutAt, cut);
    }
    if (answer.cutAt >= 0) cutUsed_ = true;
    std::int64_t stallAt = -1;
    if (plan.stallAfterBytes >= 0 && plan.stallAfterBytes < length) stallAt = plan.stallAfterBytes;
    if (plan.stallAtFileOffset >= first && plan.stallAtFileOffset < first + length) {
      const std::int64_t at = plan.stallAtFileOffset - first;
      stallAt = stallAt < 0 ? at : std::min(stallAt, at);
    }
    if (stallAt >= 0 && !(plan.stallOnce && stallUsed_)) {
      answer.stallAt = stallAt;
      answer.stallMs = plan.stallMs;
      stallUsed_ = true;
    }
  }

  const bool fileBody = answer.page.empty();
  if (isGet && fileBody && plan.gzipBodies && (status == 200 || status == 206)) {
    answer.page =
        gzipped(std::string_view(*answer.body)
                    .substr(static_cast<std::size_t>(answer.bodyStart), static_cast<std::size_t>(answer.bodyLength)));
    contentLength = static_cast<std::int64_t>(answer.page.size());
    extraHeaders += "Content-Encoding: gzip\r\n";
  }
  if (framing == FaultPlan::Framing::chunked) answer.page = inChunks(answer.page);

  log_.back().status = status;
  answer.head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  answer.head += "Server: zk-fault\r\n";
  answer.head += fileBody ? "Content-Type: application/octet-stream\r\n" : "Content-Type: text/html\r\n";
  answer.head += paddingHeaders(plan.headerPadding);
  if (framing == FaultPlan::Framing::chunked) {
    answer.head += "Transfer-Encoding: chunked\r\n";
  } else if (framing == FaultPlan::Framing::length) {
    answer.head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
  }
  if ((status == 200 || status == 206) && plan.acceptRangesNone) {
    answer.head += "Accept-Ranges: none\r\n";
  } else if ((status == 200 || status == 206) && plan.acceptRangesHeader) {
    answer.head += "Accept-Ranges: bytes\r\n";
  }
  if ((status == 200 || status == 206) && fileBody && !plan.etag.empty()) answer.head += "ETag: " + plan.etag + "\r\n";
  if ((status == 200 || status == 206) && fileBody && !plan.lastModified.empty()) {
    answer.head += "Last-Modified: " + plan.lastModified + "\r\n";
  }
  if ((status == 429 || status == 503) && plan.retryAfterDateAhead > 0) {
    answer.head += "Retry-After: " + httpDate(std::time(nullptr) + plan.retryAfterDateAhead) + "\r\n";
  } else if ((status == 429 || status == 503) && !plan.retryAfter.empty()) {
    answer.head += "Retry-After: " + plan.retryAfter + "\r\n";
  }
  answer.head += extraHeaders;
  answer.head += "Connection: close\r\n\r\n";
  return answer;
}

bool FaultServer::sendBody(int fd, const Answer& answer) {
  const std::int64_t limit = answer.cutAt >= 0 ? answer.cutAt : answer.bodyLength;
  const char* data = answer.body->data() + answer.bodyStart;
  std::int64_t sent = 0;
  bool stallPending = answer.stallAt >= 0;
  auto rateStart = std::chrono::steady_clock::now();
  std::int64_t rateBase = 0;
  while (sent < limit) {
    if (stallPending && sent == answer.stallAt) {
      stallPending = false;
      std::optional<std::chrono::steady_clock::time_point> until;
      if (answer.stallMs > 0) until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.stallMs);
      if (!pause(until, true, answer.planVersion)) return false;
      rateStart = std::chrono::steady_clock::now();
      rateBase = sent;
      continue;
    }
    std::int64_t piece = std::min<std::int64_t>(static_cast<std::int64_t>(answer.chunkSize), limit - sent);
    if (stallPending) piece = std::min(piece, answer.stallAt - sent);
    if (answer.bytesPerSecond > 0) piece = std::min(piece, std::max<std::int64_t>(1, answer.bytesPerSecond / 20));
    if (!sendAll(fd, data + sent, static_cast<std::size_t>(piece))) return false;
    sent += piece;
    countBodyBytes(piece);
    if (answer.bytesPerSecond > 0) {
      const auto due = rateStart + std::chrono::microseconds((sent - rateBase) * 1000000 / answer.bytesPerSecond);
      if (!pause(due, false, answer.planVersion)) return false;
    }
  }
  return sent == answer.bodyLength;
}

void FaultServer::countBodyBytes(std::int64_t bytes) {
  const std::lock_guard lock(mutex_);
  bodyBytes_ += bytes;
}

bool FaultServer::pause(std::optional<std::chrono::steady_clock::time_point> deadline, bool endOnPlanChange,
                        std::uint64_t planVersion) {
  std::unique_lock lock(mutex_);
  // Kept as a predicate so that a stop or plan change that came before the wait is noticed, and a
  // spurious wake-up goes back to waiting.
  const auto over = [&] { return stopping_ || (endOnPlanChange && planVersion_ != planVersion); };
  if (deadline) {
    changed_.wait_until(lock, *deadline, over);
  } else {
    changed_.wait(lock, over);
  }
  // Passing the deadline and a replaced plan both return true, so the sender goes on with the rest
  // of its old answer.
  return !stopping_;
}

} // namespace zk::test
