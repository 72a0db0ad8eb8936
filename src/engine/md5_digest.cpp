#include "engine/md5_digest.h"

#include <openssl/evp.h>

#include "engine/file_digest.h"

namespace zk::engine {

static_assert(static_cast<int>(Md5Result::Open) == FileDigest::Open &&
              static_cast<int>(Md5Result::Read) == FileDigest::Read &&
              static_cast<int>(Md5Result::Context) == FileDigest::Context &&
              static_cast<int>(Md5Result::Start) == FileDigest::Start &&
              static_cast<int>(Md5Result::Feed) == FileDigest::Feed &&
              static_cast<int>(Md5Result::Finish) == FileDigest::Finish);

Md5Result md5OfFile(const std::string& path) {
  const FileDigest digest = digestOfFile(path, EVP_md5());
  Md5Result result;
  if (digest.failedStep != FileDigest::None) {
    result.failedStep = static_cast<Md5Result::Step>(digest.failedStep);
    result.error = digest.error;
    return result;
  }
  static const char hex[] = "0123456789abcdef";
  result.digest.reserve(2 * digest.bytes.size());
  for (const unsigned char byte : digest.bytes) {
    // High half first: 0x3f gives '3', then 'f'.
    result.digest += hex[byte >> 4];
    result.digest += hex[byte & 0x0f];
  }
  return result;
}

} // namespace zk::engine
