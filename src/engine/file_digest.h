// The digest of a file with one of OpenSSL's message digests (MD5 for the
// configured digests, SHA-256 for signatures), read in fixed-size blocks so
// that a file of any size costs the same memory.
//
// Threads: any thread; nothing is shared.
#pragma once

#include <openssl/types.h>
#include <string>
#include <vector>

namespace zk::engine {

struct FileDigest {
  // 0 on success, else the errno of the failing step (EIO when the digest
  // computation itself failed).
  int error = 0;
  // The computation's own steps: making its context, starting it, feeding it
  // a block, and taking the digest.
  enum Step { None, Open, Read, Context, Start, Feed, Finish } failedStep = None;
  // The raw digest bytes; empty on failure.
  std::vector<unsigned char> bytes;
};

FileDigest digestOfFile(const std::string& path, const EVP_MD* algorithm);

} // namespace zk::engine
