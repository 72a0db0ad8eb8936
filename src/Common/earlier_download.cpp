#include "Common/earlier_download.h"

#include <algorithm>
#include <cctype>

#include "Common/work_folder.h"
#include "configure.h"
#include "platform/file_system.h"

namespace zk::installer {

namespace {

constexpr size_t kLineLimit = 259;
// The record is one line of a version and an MD5, far below this; a larger
// file is no record of ours.
constexpr size_t kRecordLimit = 4096;

bool recordMatches(const std::string& line, const CConfigure& configuration) {
  const size_t separator = line.find("###");
  const std::string version = separator == std::string::npos ? std::string() : line.substr(0, separator);
  std::string digest = separator == std::string::npos ? std::string() : line.substr(separator + 3);
  if (version != configuration.softwareVersion()) return false;
  std::transform(digest.begin(), digest.end(), digest.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return digest == configuration.md5() || digest == configuration.md5Extra();
}

} // namespace

bool reviewEarlierDownload(const CWorkFolder& workFolder, const CConfigure& configuration) {
  const std::string recordPath = workFolder.digestRecordPath();
  bool keep = false;
  // Read only when it is a regular file of at most kRecordLimit bytes, not
  // through a link; anything else in its place is a damaged record.
  std::string line;
  const platform::FileRead read = platform::readSmallFile(recordPath, kRecordLimit, line);
  const bool hadRecord = read != platform::FileRead::missing;
  if (read == platform::FileRead::ok) {
    line = line.substr(0, line.find('\n')).substr(0, kLineLimit);
    keep = recordMatches(line, configuration);
  }
  if (!keep) {
    platform::deleteFile(workFolder.setupFilePath());
    platform::deleteFile(workFolder.taskFilePath());
  }
  if (hadRecord) platform::deleteFile(recordPath);
  return keep;
}

} // namespace zk::installer
