/*
 * Streams a file through an OpenSSL digest context block by block, so the result covers the bytes
 * as they were read, up to end of file. Every failing step returns through one helper that records
 * the step and a nonzero error, leaving the digest bytes empty.
 */
#include "engine/file_digest.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

#include "platform/unique_fd.h"

namespace zk::engine {

namespace {

constexpr size_t kBlockSize = 1 << 20;

FileDigest failure(FileDigest::Step step, int error) {
  FileDigest result;
  result.failedStep = step;
  // Error 0 means success to the caller, so a zero errno is replaced by EIO.
  result.error = error != 0 ? error : EIO;
  return result;
}

} // namespace

FileDigest digestOfFile(const std::string& path, const EVP_MD* algorithm) {
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return failure(FileDigest::Open, errno);
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context) return failure(FileDigest::Context, EIO);
  if (algorithm == nullptr || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1)
    return failure(FileDigest::Start, EIO);

  std::vector<unsigned char> block(kBlockSize);
  for (;;) {
    const ssize_t n = ::read(file.get(), block.data(), block.size());
    if (n < 0) {
      // A signal arrived before any byte was read; the same read is simply repeated.
      if (errno == EINTR) continue;
      return failure(FileDigest::Read, errno);
    }
    if (n == 0) break;
    // Only the n bytes just read count: a short read leaves older data in the rest of the block.
    if (EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(n)) != 1)
      return failure(FileDigest::Feed, EIO);
  }

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || static_cast<int>(length) != EVP_MD_get_size(algorithm))
    return failure(FileDigest::Finish, EIO);
  FileDigest result;
  result.bytes.assign(digest, digest + length);
  return result;
}

} // namespace zk::engine
