/*
 * Turns PEM text into a list of owned OpenSSL keys and tries a signature against them one after
 * another. loadFile reads the text and hands it to parse, which gathers the keys in a local vector
 * and moves it into keys_ only once the whole text is accepted. verifies therefore works on a
 * complete set or on none, and the order of the blocks in the text fixes the position it returns.
 */
#include "engine/signing_keys.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/file_system.h"

namespace zk::engine {

void SigningKeys::KeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

SigningKeys::SigningKeys() = default;
SigningKeys::~SigningKeys() = default;
SigningKeys::SigningKeys(SigningKeys&&) noexcept = default;
SigningKeys& SigningKeys::operator=(SigningKeys&&) noexcept = default;

const char* SigningKeys::describe(Load result) {
  switch (result) {
  case Load::ok: return "ok";
  case Load::unreadable: return "the key file cannot be read (missing, not a regular file, or larger than 64 KiB)";
  case Load::noKey: return "the key file holds no PEM public key";
  case Load::damaged: return "the key file holds a damaged PEM block, or one that is no public key";
  case Load::notEd25519: return "the key file holds a key that is not an Ed25519 key";
  }
  return "unknown";
}

SigningKeys::Load SigningKeys::parse(std::string_view pem) {
  keys_.clear();
  if (pem.size() > kFileLimit) return Load::unreadable;
  std::vector<std::unique_ptr<EVP_PKEY, KeyFree>> keys;
  // Block by block: OpenSSL's reader does not tell the end of the text from
  // a block it could not decode.
  constexpr std::string_view kBegin = "-----BEGIN ";
  constexpr std::string_view kEnd = "-----END ";
  constexpr std::string_view kPublicKeyLine = "-----BEGIN PUBLIC KEY-----";
  for (size_t at = pem.find(kBegin); at != std::string_view::npos; at = pem.find(kBegin, at)) {
    const size_t endLine = pem.find(kEnd, at);
    // A missing END marker passes npos on, so the one test below catches both that and an END line
    // without its closing dashes.
    const size_t blockEnd = endLine == std::string_view::npos ? endLine : pem.find("-----", endLine + kEnd.size());
    if (blockEnd == std::string_view::npos) return Load::damaged;
    // The 5 takes in the closing dashes: a block from 0 with blockEnd at 100 is 105 characters
    // long, and the next search starts at 105.
    const std::string_view block = pem.substr(at, blockEnd + 5 - at);
    at = blockEnd + 5;
    // The label is compared before decoding, so a private key ends the load even after good public
    // keys.
    if (!block.starts_with(kPublicKeyLine)) return Load::damaged;
    // The BIO reads block in place, without a copy; kFileLimit keeps the size within an int.
    std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_mem_buf(block.data(), static_cast<int>(block.size())),
                                                    &BIO_free);
    std::unique_ptr<EVP_PKEY, KeyFree> key(input ? PEM_read_bio_PUBKEY(input.get(), nullptr, nullptr, nullptr)
                                                 : nullptr);
    ERR_clear_error();
    if (!key) return Load::damaged;
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return Load::notEd25519;
    keys.push_back(std::move(key));
  }
  if (keys.empty()) return Load::noKey;
  keys_ = std::move(keys);
  return Load::ok;
}

SigningKeys::Load SigningKeys::loadFile(const std::string& path) {
  keys_.clear();
  std::string pem;
  if (platform::readSmallFile(path, kFileLimit, pem) != platform::FileRead::ok) return Load::unreadable;
  return parse(pem);
}

std::size_t SigningKeys::verifies(std::span<const unsigned char> message,
                                  std::span<const unsigned char> signature) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes the message itself: no digest is named.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, keys_[i].get()) != 1) continue;
    // Only 1 means valid: 0 and negative results, as for a signature of the wrong length, move on
    // to the next key.
    if (EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1) {
      return i + 1;
    }
  }
  ERR_clear_error();
  return 0;
}

} // namespace zk::engine
