// link-emulator: an emulated internet link between two network namespaces, for
// bench/link-bench. The kernel of the benchmark machine has no netem queueing
// discipline, so the link lives in user space: each namespace holds a TUN
// device, and this program carries every packet read from one device to the
// other after a fixed one-way delay, at a capped rate (a token bucket),
// dropping at the tail when more than QUEUE_MS of packets wait for the cap.
//
// usage: link-emulator NS_A DEV_A NS_B DEV_B DELAY_MS RATE_MBIT QUEUE_MS READY_FILE
//
//   NS_A, NS_B    network namespaces made with `ip netns add` (/run/netns/NAME)
//   DEV_A, DEV_B  persistent TUN devices in them (`ip tuntap add mode tun`)
//   DELAY_MS      one-way delay, the same in both directions
//   RATE_MBIT     rate cap of each direction in Mbit/s; 0 for no cap
//   QUEUE_MS      the longest wait for the cap before a packet is dropped
//   READY_FILE    written once both devices are attached
//
// Runs until SIGTERM or SIGINT, then prints what each direction carried and
// dropped on standard error. It only moves packets between the two devices it
// was given; it opens no socket.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kSlotBytes = 2048; // the devices' MTU is 1500
constexpr size_t kSlots = 8192;     // per direction: far more than delay + queue hold
constexpr int kReadBatch = 64;      // packets read before due ones are written again

int64_t nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "link-emulator: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Attaches to the persistent TUN device DEV inside namespace NS. The TUN file
// belongs to the namespace that was current when /dev/net/tun was opened.
int attachTun(const std::string& ns, const std::string& dev) {
  const std::string path = "/run/netns/" + ns;
  const int nsFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (nsFd < 0) fail("open " + path);
  if (setns(nsFd, CLONE_NEWNET) != 0) fail("setns " + ns);
  close(nsFd);
  const int fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail("open /dev/net/tun");
  ifreq ifr{};
  ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
  std::strncpy(ifr.ifr_name, dev.c_str(), IFNAMSIZ - 1);
  if (ioctl(fd, TUNSETIFF, &ifr) != 0) fail("attach " + dev + " in " + ns);
  return fd;
}

// One direction of the link: a FIFO through a token bucket, then a delay line.
// Only its own thread touches it, apart from the atomic counters.
class Direction {
public:
  Direction(int in, int out, int64_t delayNs, double rateBytesPerSec, int64_t queueNs)
      : in_(in), out_(out), delayNs_(delayNs), nsPerByte_(rateBytesPerSec > 0 ? 1e9 / rateBytesPerSec : 0),
        // A burst of a few full packets, as a shaper on a real link allows.
        burstBytes_(16 * 1024), queueNs_(queueNs), ring_(kSlots) {}

  void run() {
    for (;;) {
      deliverDue(nowNs());
      timespec wait{};
      timespec* timeout = nullptr;
      if (count_ > 0) {
        const int64_t ns = std::max<int64_t>(ring_[head_].dueNs - nowNs(), 0);
        wait.tv_sec = ns / 1000000000;
        wait.tv_nsec = ns % 1000000000;
        timeout = &wait;
      }
      pollfd p{in_, POLLIN, 0};
      if (ppoll(&p, 1, timeout, nullptr) < 0 && errno != EINTR) fail("ppoll");
      if ((p.revents & POLLIN) != 0) readBatch();
    }
  }

  std::atomic<uint64_t> packets{0}, bytes{0}, queueDrops{0}, writeDrops{0};

private:
  struct Packet {
    int64_t dueNs;
    size_t length;
    unsigned char data[kSlotBytes];
  };

  void readBatch() {
    for (int i = 0; i < kReadBatch; ++i) {
      Packet& slot = ring_[(head_ + count_) % kSlots];
      const ssize_t n = read(in_, slot.data, sizeof slot.data);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return;
        fail("read");
      }
      if (n == 0) return;
      const int64_t now = nowNs();
      int64_t releaseNs = 0;
      if (count_ == kSlots || !admit(now, static_cast<size_t>(n), releaseNs)) {
        queueDrops.fetch_add(1, std::memory_order_relaxed);
        continue; // the slot is simply reused
      }
      slot.length = static_cast<size_t>(n);
      slot.dueNs = releaseNs + delayNs_;
      ++count_;
    }
  }

  // Token bucket in front of the delay line. Packets leave in order, so a
  // packet cannot leave the bucket before the one ahead of it. Sets releaseNs
  // and returns true unless the packet would wait longer than the queue holds.
  bool admit(int64_t now, size_t length, int64_t& releaseNs) {
    if (nsPerByte_ == 0) {
      releaseNs = now;
      return true;
    }
    const int64_t start = std::max(now, lastReleaseNs_);
    double tokens = std::min<double>(burstBytes_, tokens_ + static_cast<double>(start - tokensAtNs_) / nsPerByte_);
    int64_t release = start;
    if (tokens >= static_cast<double>(length)) {
      tokens -= static_cast<double>(length);
    } else {
      release = start + static_cast<int64_t>((static_cast<double>(length) - tokens) * nsPerByte_);
      tokens = 0;
    }
    if (release - now > queueNs_) return false; // tail drop: the queue is full
    tokens_ = tokens;
    tokensAtNs_ = release;
    lastReleaseNs_ = release;
    releaseNs = release;
    return true;
  }

  void deliverDue(int64_t now) {
    while (count_ > 0 && ring_[head_].dueNs <= now) {
      const Packet& p = ring_[head_];
      // A TUN write hands the packet to the other namespace's stack; it does
      // not block. A failed write is a lost packet, as on a real link.
      if (write(out_, p.data, p.length) == static_cast<ssize_t>(p.length)) {
        packets.fetch_add(1, std::memory_order_relaxed);
        bytes.fetch_add(p.length, std::memory_order_relaxed);
      } else {
        writeDrops.fetch_add(1, std::memory_order_relaxed);
      }
      head_ = (head_ + 1) % kSlots;
      --count_;
    }
  }

  const int in_, out_;
  const int64_t delayNs_;
  const double nsPerByte_;
  const double burstBytes_;
  const int64_t queueNs_;
  std::vector<Packet> ring_;
  size_t head_ = 0, count_ = 0;
  double tokens_ = 16 * 1024;
  int64_t tokensAtNs_ = 0, lastReleaseNs_ = 0;
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: link-emulator NS_A DEV_A NS_B DEV_B DELAY_MS RATE_MBIT QUEUE_MS READY_FILE\n");
    return 64;
  }
  const int64_t delayNs = static_cast<int64_t>(std::atof(argv[5]) * 1e6);
  const double rateBytes = std::atof(argv[6]) * 1e6 / 8;
  const int64_t queueNs = static_cast<int64_t>(std::atof(argv[7]) * 1e6);

  // Termination is taken by sigwait below, never by a handler in a worker.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  const int a = attachTun(argv[1], argv[2]);
  const int b = attachTun(argv[3], argv[4]);
  static Direction aToB(a, b, delayNs, rateBytes, queueNs);
  static Direction bToA(b, a, delayNs, rateBytes, queueNs);
  std::thread(&Direction::run, &aToB).detach();
  std::thread(&Direction::run, &bToA).detach();

  FILE* ready = std::fopen(argv[8], "w");
  if (ready == nullptr) fail(std::string("open ") + argv[8]);
  std::fprintf(ready, "%d\n", static_cast<int>(getpid()));
  std::fclose(ready);

  int sig = 0;
  sigwait(&stop, &sig);
  const auto report = [](const char* from, const char* to, const Direction& d) {
    std::fprintf(
        stderr,
        "link-emulator: %s -> %s: %llu packets, %llu bytes carried; %llu dropped by the queue, %llu by the receiver\n",
        from, to, static_cast<unsigned long long>(d.packets.load()), static_cast<unsigned long long>(d.bytes.load()),
        static_cast<unsigned long long>(d.queueDrops.load()), static_cast<unsigned long long>(d.writeDrops.load()));
  };
  report(argv[1], argv[3], aToB);
  report(argv[3], argv[1], bToA);
  std::fflush(stderr);
  _exit(0);
}
