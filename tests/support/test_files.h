// Small helpers for tests that make, read and compare files, and find a free
// loopback port.
//
// Setup helpers (writeRandomFile) throw std::runtime_error on failure so a
// test cannot go on with a missing fixture; query helpers return a value that
// shows the failure (empty string, -1) so a test can assert on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zk::test {

// Writes size bytes of pseudo-random content, the same for the same seed, to
// path (replacing it). Streams through a small buffer, so hundreds of MiB are
// fine.
void writeRandomFile(const std::string& path, std::int64_t size, std::uint64_t seed);

// The same bytes writeRandomFile writes for size and seed, in memory.
std::string randomBytes(std::size_t size, std::uint64_t seed);

// MD5 of the file's content as 32 lower-case hex digits; empty when the file
// cannot be read.
std::string md5OfFile(const std::string& path);
std::string md5Of(std::string_view data);

// The whole content; empty when the file cannot be read.
std::string readFile(const std::string& path);

// Size in bytes; -1 when the file does not exist.
std::int64_t fileSize(const std::string& path);

// A TCP port on 127.0.0.1 that was free a moment ago (another process may
// take it before the caller binds it; servers that start elsewhere retry).
int freeLoopbackPort();

// True when a TCP connection to 127.0.0.1:port is accepted now.
bool loopbackPortAccepts(int port);

} // namespace zk::test
