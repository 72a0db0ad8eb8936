// The MD5 digest of a file, read in fixed-size blocks so that a file of any
// size costs the same memory.
#pragma once

#include <string>

namespace zk::engine {

struct Md5Result {
  // 0 on success, else the errno of the failing step (EIO when the digest
  // computation itself failed).
  int error = 0;
  enum Step { None, Open, Read, Context, Start, Feed, Finish } failedStep = None;
  // 32 lower-case hexadecimal digits; empty on failure.
  std::string digest;
};

Md5Result md5OfFile(const std::string& path);

} // namespace zk::engine
