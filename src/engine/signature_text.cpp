/*
 * Converts an Ed25519 signature between its 64 raw bytes and one line of base64. The parser strips
 * what may surround the text, then checks length, alphabet and padding before it decodes, so each
 * later step can rely on the earlier ones. The writer's output is accepted by the parser.
 */
#include "engine/signature_text.h"

#include <openssl/evp.h>

namespace zk::engine {

namespace {

// 64 bytes take 88 base64 characters, the last two of them "=".
constexpr std::size_t kBase64Length = 4 * ((kSignatureBytes + 2) / 3);

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

} // namespace

std::optional<SignatureBytes> parseSignatureText(std::string_view text) {
  if (text.size() > kSignatureTextLimit) return std::nullopt;
  // One line end at most is removed, "\n" before "\r" so that "\r\n" goes whole. A second one
  // stays and fails the length check.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text.size() != kBase64Length) return std::nullopt;
  for (const char c : text) {
    if (!isBase64(c)) return std::nullopt;
  }
  // Padding only at the end, exactly where 64 bytes put it.
  if (text.substr(0, kBase64Length - 2).find('=') != std::string_view::npos || !text.ends_with("==")) {
    return std::nullopt;
  }
  // Larger than needed: 88 characters decode to 66 bytes.
  unsigned char decoded[kBase64Length];
  const int length =
      EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // EVP_DecodeBlock counts the padding as bytes: 66 for 64 bytes of data.
  if (length != static_cast<int>(kSignatureBytes) + 2) return std::nullopt;
  SignatureBytes signature;
  // Leaves out the two zero bytes that stand for the padding.
  std::copy(decoded, decoded + kSignatureBytes, signature.begin());
  return signature;
}

std::string signatureText(const SignatureBytes& signature) {
  // One byte more for the NUL that EVP_EncodeBlock appends and does not count in its result.
  unsigned char encoded[kBase64Length + 1];
  const int length = EVP_EncodeBlock(encoded, signature.data(), static_cast<int>(signature.size()));
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length)) + "\n";
}

} // namespace zk::engine
