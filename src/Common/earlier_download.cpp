#include "Common/earlier_download.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "Common/work_folder.h"
#include "configure.h"
#include "platform/file_system.h"

namespace zk::installer {

namespace {

constexpr size_t kLineLimit = 259;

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
  std::ifstream record(recordPath);
  const bool hadRecord = record.is_open();
  if (hadRecord) {
    std::string line;
    std::getline(record, line);
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    record.close();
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
