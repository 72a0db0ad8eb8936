// zk-sign: the maker's signing tool for setup programs.
//
//   zk-sign keygen PRIVATE.pem PUBLIC.pem   makes an Ed25519 key pair
//   zk-sign sign PRIVATE.pem FILE           writes FILE.sig
//   zk-sign verify PUBLIC.pem FILE          checks FILE against FILE.sig
//
// The signature is the one the installer checks (signature_check.h): Ed25519
// over the 32 raw bytes of FILE's SHA-256, as base64 on one line; the same
// as the openssl line given there makes.
//
// Exit codes: 0 done (verified), 1 the signature is missing, unreadable or
// wrong, 2 a file could not be read or written, 64 wrong usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/file_digest.h"
#include "engine/signature_check.h"
#include "engine/signature_text.h"
#include "engine/signing_keys.h"
#include "platform/file_system.h"

namespace {

namespace engine = zk::engine;

// Only verify returns kNotVerified. keygen and sign return kFileError for every failure, including
// ones inside OpenSSL, so a script can read 1 as a verdict on a signature.
constexpr int kDone = 0;
constexpr int kNotVerified = 1;
constexpr int kFileError = 2;
constexpr int kUsage = 64;

constexpr const char* kUsageText =
    "usage: zk-sign keygen PRIVATE.pem PUBLIC.pem   make an Ed25519 key pair (never overwrites)\n"
    "       zk-sign sign PRIVATE.pem FILE           write the signature of FILE to FILE.sig\n"
    "       zk-sign verify PUBLIC.pem FILE          check FILE against FILE.sig\n"
    "Exit codes: 0 done, 1 signature missing, unreadable or wrong, 2 a file could not be read or written,\n"
    "64 wrong usage.\n";

// Gives Key a deleter without state, so a Key is built from the pointer alone. Bio stores a
// function pointer instead, which is why each Bio below is also given &BIO_free.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Hands code back, so a caller can report and leave in one return statement.
int fail(const std::string& message, int code) {
  std::fprintf(stderr, "zk-sign: %s\n", message.c_str());
  return code;
}

// The text a PEM writer put into a memory BIO.
std::string bioText(BIO* bio) {
  // BIO_get_mem_data points data into the BIO's own buffer, so the text is copied out before the
  // BIO is freed. An empty buffer gives an empty string.
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

// Writes content into a new file: an existing key is never replaced.
bool writeNewFile(const std::string& path, const std::string& content, mode_t mode) {
  // O_EXCL makes the open itself fail when the path exists, which also covers a file that appears
  // after keygen's check. The mode applies from creation, so a private key is at no moment open to
  // other users.
  zk::platform::UniqueFd fd = zk::platform::openRegularFile(path, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (!fd.valid()) return false;
  const bool written = zk::platform::writeAll(fd.get(), content) && ::fsync(fd.get()) == 0;
  // close() stands first so that it runs even after a failed write, and its own failure also
  // counts as a failed write.
  return fd.close() && written;
}

int keygen(const std::string& privatePath, const std::string& publicPath) {
  const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!key) return fail("no key could be made", kFileError);
  // Both PEM texts are made in memory before a file is created, so a failed encoding leaves
  // nothing on disk.
  const Bio privatePem(BIO_new(BIO_s_mem()), &BIO_free);
  const Bio publicPem(BIO_new(BIO_s_mem()), &BIO_free);
  // The null cipher and null passphrase arguments write the private key unencrypted; only the file
  // mode guards it.
  if (!privatePem || !publicPem ||
      PEM_write_bio_PrivateKey(privatePem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_PUBKEY(publicPem.get(), key.get()) != 1) {
    return fail("the key could not be written as PEM", kFileError);
  }
  // Both paths are checked before either is written. Otherwise an existing public file would stop
  // the run only after a new private key had been stored.
  if (zk::platform::fileExists(privatePath) || zk::platform::fileExists(publicPath)) {
    return fail("refusing to overwrite " + (zk::platform::fileExists(privatePath) ? privatePath : publicPath),
                kFileError);
  }
  if (!writeNewFile(privatePath, bioText(privatePem.get()), 0600)) {
    return fail("cannot write " + privatePath + ": " + std::strerror(errno), kFileError);
  }
  if (!writeNewFile(publicPath, bioText(publicPem.get()), 0644)) {
    return fail("cannot write " + publicPath + ": " + std::strerror(errno), kFileError);
  }
  std::printf("zk-sign: private key %s (keep it with the maker), public key %s\n", privatePath.c_str(),
              publicPath.c_str());
  return kDone;
}

int sign(const std::string& privatePath, const std::string& file) {
  std::string pem;
  if (zk::platform::readSmallFile(privatePath, engine::SigningKeys::kFileLimit, pem) != zk::platform::FileRead::ok) {
    return fail("cannot read " + privatePath, kFileError);
  }
  // The BIO reads straight from pem without copying, so pem must stay alive and unchanged until
  // the key is parsed.
  const Bio input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  const Key key(input ? PEM_read_bio_PrivateKey(input.get(), nullptr, nullptr, nullptr) : nullptr);
  // The PEM reader accepts other key types too, so an RSA key, for example, would parse and is
  // turned away here.
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
    return fail(privatePath + " holds no Ed25519 private key", kFileError);
  }
  const engine::FileDigest digest = engine::digestOfFile(file, EVP_sha256());
  if (digest.failedStep != engine::FileDigest::None) {
    return fail("cannot read " + file + ": " + std::strerror(digest.error), kFileError);
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  engine::SignatureBytes signature{};
  // Goes in as the room in the buffer and comes back as the bytes written; the two must be equal
  // for the signature to count.
  size_t length = signature.size();
  // The digest argument stays null because Ed25519 does its own hashing and OpenSSL refuses a
  // separate one. The message signed is the file's SHA-256 value, not the file's content.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), signature.data(), &length, digest.bytes.data(), digest.bytes.size()) != 1 ||
      length != signature.size()) {
    return fail("signing failed", kFileError);
  }
  const std::string sigPath = file + ".sig";
  if (!zk::platform::writeFileAtomically(sigPath, engine::signatureText(signature))) {
    return fail("cannot write " + sigPath, kFileError);
  }
  std::printf("zk-sign: wrote %s\n", sigPath.c_str());
  return kDone;
}

int verify(const std::string& publicPath, const std::string& file) {
  engine::SigningKeys keys;
  // A key file that does not load ends with 2, not 1, since nothing has been said about the
  // signature yet.
  if (const engine::SigningKeys::Load load = keys.loadFile(publicPath); load != engine::SigningKeys::Load::ok) {
    return fail(publicPath + ": " + engine::SigningKeys::describe(load), kFileError);
  }
  const std::string sigPath = file + ".sig";
  std::string text;
  // A missing or unusable .sig counts as not verified and gives 1, while a failed read gives 2.
  switch (zk::platform::readSmallFile(sigPath, engine::kSignatureTextLimit, text)) {
  case zk::platform::FileRead::ok: break;
  case zk::platform::FileRead::missing:
    return fail(sigPath + ": " + engine::describe(engine::SignatureVerdict::missing), kNotVerified);
  case zk::platform::FileRead::unusable:
    return fail(sigPath + ": " + engine::describe(engine::SignatureVerdict::unreadable), kNotVerified);
  case zk::platform::FileRead::failed: return fail("cannot read " + sigPath, kFileError);
  }
  size_t key = 0;
  const engine::SignatureVerdict verdict = engine::verifyFileSignature(keys, file, text, &key);
  // Tested before the general case, which would otherwise turn an unreadable file into exit code
  // 1.
  if (verdict == engine::SignatureVerdict::fileUnreadable) return fail("cannot read " + file, kFileError);
  if (verdict != engine::SignatureVerdict::verified) return fail(file + ": " + engine::describe(verdict), kNotVerified);
  std::printf("zk-sign: %s is signed by key %zu of %s\n", file.c_str(), key, publicPath.c_str());
  return kDone;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsageText, stdout);
    return kDone;
  }
  // Four counts the program name, the command and its two paths.
  if (argc != 4) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  const std::string_view command = argv[1];
  // Stays at kUsage when no command matches: "zk-sign check a b" passes the count test, prints the
  // usage text and exits with 64.
  int code = kUsage;
  if (command == "keygen") {
    code = keygen(argv[2], argv[3]);
  } else if (command == "sign") {
    code = sign(argv[2], argv[3]);
  } else if (command == "verify") {
    code = verify(argv[2], argv[3]);
  } else {
    std::fputs(kUsageText, stderr);
  }
  // Empties OpenSSL's error queue for this thread, where failed calls leave entries that the
  // messages above do not print.
  ERR_clear_error();
  return code;
}
