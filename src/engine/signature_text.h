// The text form of a signature file (FILE.sig beside a setup program): the
// base64 text of the 64-byte Ed25519 signature on one line, with blanks
// around it and a line end after it allowed.
//
// Threads: pure functions, any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zk::engine {

constexpr std::size_t kSignatureBytes = 64;
using SignatureBytes = std::array<unsigned char, kSignatureBytes>;

// No signature file comes near this (88 characters and a line end); a
// longer one is refused without being read whole.
constexpr std::size_t kSignatureTextLimit = 512;

// The signature that text holds; nullopt when it is empty, longer than
// kSignatureTextLimit, not base64, has more than one line, or does not
// decode to exactly 64 bytes.
std::optional<SignatureBytes> parseSignatureText(std::string_view text);

// The text to write into a signature file: base64 and a line end.
std::string signatureText(const SignatureBytes& signature);

} // namespace zk::engine
