// A ZIP archive made in memory from name -> content, for the fuzz targets
// that read a file of the skin package: the input becomes one file of a
// well-formed archive, so the reader under test sees exactly those bytes.
#pragma once

#include <map>
#include <string>

namespace zk::fuzz {

// The archive's bytes (entries stored, not compressed); aborts when libzip
// cannot make it, which is a fault of the harness, not of the input.
std::string memoryZip(const std::map<std::string, std::string>& files);

} // namespace zk::fuzz
