// Whether a downloaded file is signed by the maker: the Ed25519 signature
// in the signature file over the 32 raw bytes of the file's SHA-256, checked
// against a set of public keys (signing_keys.h).
//
// The signature of the file downloaded from address U is fetched from
// U + ".sig", over the same route and with the same protocol and TLS rules
// as the download (CLibcurlTool). Signing, for the maker:
//   openssl dgst -sha256 -binary FILE >DIGEST
//   openssl pkeyutl -sign -rawin -inkey KEY.pem -in DIGEST | base64 -w0 >FILE.sig
// or zk-sign sign KEY.pem FILE.
//
// Threads: any thread; nothing is shared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zk::engine {

class SigningKeys;

enum class SignatureVerdict {
  verified,       // signed by one of the keys
  missing,        // no signature file could be had (not found, no answer)
  unreadable,     // the signature file is empty, too large, not base64 or not 64 bytes
  wrong,          // a signature, but by none of the keys or of other content
  fileUnreadable, // the signed file itself cannot be read
  noKey,          // no key to check with
};

// One sentence for the log and the tools' messages.
const char* describe(SignatureVerdict verdict);

// The SHA-256 of the file at path checked against the signature file's
// text. verifiedBy, when given, receives the position of the key that
// verified (from 1), else 0.
SignatureVerdict verifyFileSignature(const SigningKeys& keys, const std::string& path, std::string_view signatureText,
                                     std::size_t* verifiedBy = nullptr);

// Fetches url + ".sig" and checks the file at path (downloaded from url)
// with it; writes one log line with the verdict.
SignatureVerdict checkDownloadSignature(const SigningKeys& keys, const std::string& path, const std::string& url);

} // namespace zk::engine
