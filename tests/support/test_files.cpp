/*
 * Makes repeatable file content from a seed, hashes and reads files through raw descriptors, and
 * probes loopback ports. writeRandomFile and randomBytes draw on the same generator, and both MD5
 * functions go through md5Streamed, so a file on disk can be checked against bytes in memory. The
 * functions share no state between calls.
 */
#include "support/test_files.h"

#include "platform/unique_fd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zk::test {

namespace {

// splitmix64: fast, and every seed gives a well-mixed stream.
class ByteStream {
public:
  explicit ByteStream(std::uint64_t seed) : state_(seed) {}

  // Bytes left in word_ carry over to the next call, so the stream does not depend on how it is
  // cut: a fill of 3 and one of 5 give the same bytes as one of 8. Taking the low byte first gives
  // the same content on every byte order.
  void fill(char* out, std::size_t size) {
    while (size > 0) {
      if (available_ == 0) {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        word_ = z ^ (z >> 31);
        available_ = 8;
      }
      *out++ = static_cast<char>(word_ & 0xFF);
      word_ >>= 8;
      --available_;
      --size;
    }
  }

private:
  std::uint64_t state_;
  std::uint64_t word_ = 0;
  int available_ = 0;
};

std::string hex(const unsigned char* digest, unsigned int size) {
  static const char digits[] = "0123456789abcdef";
  std::string result;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: 0x4F gives digits[4] and digits[15], "4f".
    result += digits[digest[i] >> 4];
    result += digits[digest[i] & 0x0F];
  }
  return result;
}

// Runs feed(update) on a fresh MD5 context; empty result when feed fails.
template <typename Feed> std::string md5Streamed(Feed feed) {
  // The deleter frees the context on each of the early returns.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};
  // feed gets a callback that adds data to the digest and says whether that worked; it must itself
  // return false when its source fails.
  const bool fed =
      feed([&](const void* data, std::size_t size) { return EVP_DigestUpdate(context.get(), data, size) == 1; });
  if (!fed) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
  return hex(digest, length);
}

} // namespace

void writeRandomFile(const std::string& path, std::int64_t size, std::uint64_t seed) {
  const platform::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.valid()) throw std::runtime_error("writeRandomFile: cannot open " + path + ": " + std::strerror(errno));
  const int fd = file.get();
  ByteStream stream(seed);
  std::vector<char> buffer(1 << 20);
  std::int64_t left = size;
  while (left > 0) {
    // The last piece may be short: 2.5 MiB goes out as 1, 1 and 0.5 MiB. A size of 0 leaves an
    // empty file.
    const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(buffer)));
    stream.fill(buffer.data(), piece);
    const char* data = buffer.data();
    std::size_t pending = piece;
    // write() may take only part of the data, so the rest is offered again from where it stopped.
    // A signal before any byte was written just repeats the call.
    while (pending > 0) {
      const ssize_t written = ::write(fd, data, pending);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw std::runtime_error("writeRandomFile: write to " + path + ": " + std::strerror(errno));
      data += written;
      pending -= static_cast<std::size_t>(written);
    }
    left -= static_cast<std::int64_t>(piece);
  }
}

std::string randomBytes(std::size_t size, std::uint64_t seed) {
  std::string result(size, '\0');
  ByteStream(seed).fill(result.data(), size);
  return result;
}

std::string md5OfFile(const std::string& path) {
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return {};
  const int fd = file.get();
  // An empty file reaches the end at once and gives the MD5 of no data, which differs from the
  // empty string returned for an unreadable file.
  return md5Streamed([fd](auto update) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) return true;
      if (!update(buffer.data(), static_cast<std::size_t>(got))) return false;
    }
  });
}

std::string md5Of(std::string_view data) {
  return md5Streamed([data](auto update) { return update(data.data(), data.size()); });
}

std::string readFile(const std::string& path) {
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return {};
  const int fd = file.get();
  std::string result;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // A read error drops what was read so far, so a caller never gets half a file. An empty result
    // can also mean an empty file.
    if (got < 0) return {};
    if (got == 0) return result;
    result.append(buffer, static_cast<std::size_t>(got));
  }
}

std::int64_t fileSize(const std::string& path) {
  struct stat info {};
  // Any failure of stat gives -1, for instance a parent folder that may not be searched. Links are
  // followed.
  if (::stat(path.c_str(), &info) != 0) return -1;
  return info.st_size;
}

namespace {

sockaddr_in loopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

} // namespace

int freeLoopbackPort() {
  const platform::UniqueFd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!sock.valid()) throw std::runtime_error(std::string("freeLoopbackPort: socket: ") + std::strerror(errno));
  const int fd = sock.get();
  // Port 0 lets the kernel choose; getsockname then reports the choice.
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error(std::string("freeLoopbackPort: bind: ") + std::strerror(errno));
  }
  // The socket closes on return and never listened, so the caller can bind the port itself.
  return ntohs(address.sin_port);
}

bool loopbackPortAccepts(int port) {
  const platform::UniqueFd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!sock.valid()) return false;
  const int fd = sock.get();
  const sockaddr_in address = loopbackAddress(port);
  // The probe's connection is closed again on return, so the server under test sees a client that
  // comes and goes without sending anything.
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

} // namespace zk::test
