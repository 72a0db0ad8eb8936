/*
 * Decides whether a downloaded file carries a signature by one of the given keys.
 * checkDownloadSignature fetches the signature text and hands it to verifyFileSignature, which
 * parses it, hashes the file and asks the key set. Each failure on that path ends in its own
 * verdict, and only a key position other than 0 gives verified.
 */
#include "engine/signature_check.h"

#include <easylogging++.h>
#include <openssl/evp.h>

#include "engine/file_digest.h"
#include "engine/libcurl_tool.h"
#include "engine/signature_text.h"
#include "engine/signing_keys.h"

namespace zk::engine {

const char* describe(SignatureVerdict verdict) {
  switch (verdict) {
  case SignatureVerdict::verified: return "the signature is verified";
  case SignatureVerdict::missing: return "no signature could be fetched";
  case SignatureVerdict::unreadable:
    return "the signature file is unreadable (empty, too large, not base64 or not 64 bytes)";
  case SignatureVerdict::wrong: return "the signature is wrong (not made by a known key for this file)";
  case SignatureVerdict::fileUnreadable: return "the signed file cannot be read";
  case SignatureVerdict::noKey: return "there is no usable key to check the signature with";
  }
  return "unknown";
}

SignatureVerdict verifyFileSignature(const SigningKeys& keys, const std::string& path, std::string_view signatureText,
                                     std::size_t* verifiedBy) {
  // Cleared before the first return, so a caller reads 0 on every failure.
  if (verifiedBy != nullptr) *verifiedBy = 0;
  if (keys.empty()) return SignatureVerdict::noKey;
  // The text is parsed before the file is hashed: a malformed signature costs no pass over the
  // whole file.
  const std::optional<SignatureBytes> signature = parseSignatureText(signatureText);
  if (!signature) return SignatureVerdict::unreadable;
  const FileDigest digest = digestOfFile(path, EVP_sha256());
  if (digest.failedStep != FileDigest::None) return SignatureVerdict::fileUnreadable;
  // The signed message is the digest bytes, not the file's content. The result counts from 1,
  // which leaves 0 free to mean that no key matched.
  const std::size_t key = keys.verifies(digest.bytes, *signature);
  if (verifiedBy != nullptr) *verifiedBy = key;
  return key != 0 ? SignatureVerdict::verified : SignatureVerdict::wrong;
}

SignatureVerdict checkDownloadSignature(const SigningKeys& keys, const std::string& path, const std::string& url) {
  const std::string address = url + ".sig";
  // Tested before the fetch, so an empty set causes no request.
  if (keys.empty()) {
    LOG(INFO) << " [Signature]: " << describe(SignatureVerdict::noKey) << " for " << path;
    return SignatureVerdict::noKey;
  }
  std::string text;
  long status = 0;
  bool tooLarge = false;
  const CURLcode code = CLibcurlTool().fetchSmallFile(address, kSignatureTextLimit, text, status, tooLarge);
  SignatureVerdict verdict;
  std::size_t key = 0;
  // Tested ahead of code and status, so an oversized answer is reported as unreadable whatever
  // those two hold.
  if (tooLarge) {
    LOG(INFO) << " [Signature]: " << address << " is larger than " << kSignatureTextLimit << " bytes";
    verdict = SignatureVerdict::unreadable;
  } else if (code != CURLE_OK || status != 200) {
    LOG(INFO) << " [Signature]: " << address << " answered HTTP " << status << ", libcurl " << static_cast<int>(code);
    verdict = SignatureVerdict::missing;
  } else {
    verdict = verifyFileSignature(keys, path, text, &key);
  }
  if (verdict == SignatureVerdict::verified) {
    LOG(INFO) << " [Signature]: " << path << " is signed by key " << key << " of " << keys.size() << " (" << address
              << ")";
  } else {
    LOG(INFO) << " [Error]: " << path << " is not accepted: " << describe(verdict) << " (" << address << ")";
  }
  return verdict;
}

} // namespace zk::engine
