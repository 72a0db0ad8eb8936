// The Ed25519 public keys that a downloaded setup program must be signed
// by, read from PEM text ("-----BEGIN PUBLIC KEY-----" blocks as
// `openssl pkey -pubout` writes them; one or more, text between them is
// ignored; a block of any other kind, a private key included, is refused).
//
// A key file that cannot be read, holds no key, a damaged block or a key of
// another kind gives no set at all: a deployment that meant to require
// signatures never falls back to running unsigned programs because of a
// broken file.
//
// Ownership: the set owns its keys. Threads: load on one thread; verifies()
// may then be called from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

namespace zk::engine {

// The skin package's entry for the keys: the installer reads it, the skin
// tools check it before a package is built or packed into a program.
inline constexpr const char* kPackageSigningKeys = "configure/signing_keys.pem";

class SigningKeys {
public:
  enum class Load {
    ok,
    unreadable, // the file is missing, too large or cannot be read
    noKey,      // no PEM public-key block
    damaged,    // a PEM block that is cut off, damaged, or of another kind
    notEd25519, // a public key of another kind
  };
  static const char* describe(Load result);

  // A key file is a few PEM blocks; anything larger is refused unread.
  static constexpr std::size_t kFileLimit = 64 * 1024;

  SigningKeys();
  ~SigningKeys();
  SigningKeys(SigningKeys&&) noexcept;
  SigningKeys& operator=(SigningKeys&&) noexcept;

  // Replaces the set with the keys of pem; on failure the set is empty
  // (unreadable when pem is larger than kFileLimit).
  Load parse(std::string_view pem);
  // parse() of the regular file at path (no symbolic link, at most kFileLimit).
  Load loadFile(const std::string& path);

  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }

  // The position (from 1) of the first key by which signature is a valid
  // Ed25519 signature of message; 0 when none.
  std::size_t verifies(std::span<const unsigned char> message, std::span<const unsigned char> signature) const;

private:
  struct KeyFree {
    void operator()(EVP_PKEY* key) const;
  };
  std::vector<std::unique_ptr<EVP_PKEY, KeyFree>> keys_;
};

} // namespace zk::engine
