/*
 * Computes a file's MD5 as 32 lower-case hex digits, reading in blocks so that memory use does not
 * grow with the file. An open, read or digest error ends the run through failure, which records
 * the step and an error code.
 */
#include "md5_digest.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace zk {

namespace {

constexpr size_t kBlockSize = 1 << 20;

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

Md5Result failure(Md5Result::Step step, int error) {
  Md5Result result;
  result.failedStep = step;
  // A failed result never carries error 0.
  result.error = error != 0 ? error : EIO;
  return result;
}

} // namespace

Md5Result md5OfFile(const std::string& path) {
  // Closed on every return; errno is read before that, so close cannot change the code reported.
  const FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return failure(Md5Result::Open, errno);
  ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return failure(Md5Result::Digest, EIO);

  std::vector<unsigned char> block(kBlockSize);
  for (;;) {
    const ssize_t n = ::read(file.fd, block.data(), block.size());
    if (n < 0) {
      // A signal came before any data was read, so nothing is lost by trying again.
      if (errno == EINTR) continue;
      return failure(Md5Result::Read, errno);
    }
    // An empty file gets here at once and still has a valid digest.
    if (n == 0) break;
    if (EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(n)) != 1)
      return failure(Md5Result::Digest, EIO);
  }

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 16) return failure(Md5Result::Digest, EIO);
  static const char hex[] = "0123456789abcdef";
  Md5Result result;
  result.digest.reserve(32);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: 0x3f gives "3", then "f".
    result.digest += hex[digest[i] >> 4];
    result.digest += hex[digest[i] & 0x0f];
  }
  return result;
}

} // namespace zk
