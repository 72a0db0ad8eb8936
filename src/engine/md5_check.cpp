// CDownLoadImpl::checkMD5: the digest of a downloaded file, its record beside
// the file, and the comparison with the configured values.
#include <cstdio>
#include <easylogging++.h>

#include "engine/digest_text.h"
#include "engine/download_impl.h"
#include "engine/md5_digest.h"
#include "platform/file_system.h"

namespace zk::engine {

int CDownLoadImpl::checkMD5(const std::string& path, const std::string& expectedMd5,
                            const std::string& expectedMd5Extra, const std::string& versionText) {
  const Md5Result md5 = md5OfFile(path);
  if (md5.failedStep != Md5Result::None) {
    const int code = md5.error > 1 ? md5.error : kErrnoOffset + md5.error;
    switch (md5.failedStep) {
    case Md5Result::Open: LOG(INFO) << " [Error] : Error opening file " << path << " ErrorCode " << code; break;
    case Md5Result::Read: std::printf("ReadFile failed: %d\n", code); break;
    // The computation's steps keep the names of the platform calls they
    // stand for, so that the texts read the same on every system.
    case Md5Result::Context: LOG(INFO) << " CryptAcquireContext failed: " << code; break;
    case Md5Result::Start: std::printf("CryptCreateHash failed: %d\n", code); break;
    case Md5Result::Feed: std::printf("CryptHashData failed: %d\n", code); break;
    case Md5Result::Finish: LOG(INFO) << " CryptGetHashParam failed: " << code; break;
    case Md5Result::None: break;
    }
    return code;
  }

  LOG(INFO) << " MD5 hash of file " << path << " is " << md5.digest;
  // The record tells a later run which version this download belongs to.
  zk::platform::writeFileAtomically(path + ".db", versionText + "###" + md5.digest);
  // The record keeps the engine's lower case; the expected values may be
  // written in either.
  return (sameDigest(md5.digest, expectedMd5) || sameDigest(md5.digest, expectedMd5Extra)) ? 1 : 0;
}

} // namespace zk::engine
