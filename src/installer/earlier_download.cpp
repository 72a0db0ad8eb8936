#include "installer/earlier_download.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/digest_text.h"
#include "engine/task_file.h"
#include "installer/configure.h"
#include "installer/download_purpose.h"
#include "installer/work_folder.h"
#include "platform/file_system.h"

namespace zk::installer {

namespace {

constexpr size_t kLineLimit = 259;
constexpr std::string_view kPurposeSuffix = CWorkFolder::kPurposeRecordSuffix;
// The record is one line of a version and an MD5, far below this; a larger
// file is no record of ours.
constexpr size_t kRecordLimit = 4096;

bool recordMatches(const std::string& line, const CConfigure& configuration) {
  const size_t separator = line.find("###");
  const std::string version = separator == std::string::npos ? std::string() : line.substr(0, separator);
  const std::string digest = separator == std::string::npos ? std::string() : line.substr(separator + 3);
  if (version != configuration.softwareVersion()) return false;
  return engine::sameDigest(digest, configuration.md5()) || engine::sameDigest(digest, configuration.md5Extra());
}

bool taskFileUsable(const std::string& taskFile, const std::string& setupFile) {
  std::string text;
  if (!platform::readRegularFile(taskFile, text)) return false;
  const engine::taskfile::TaskFileContent content = engine::taskfile::parse(text);
  if (content.contentLength <= 0 || content.tasksCount <= 0 ||
      content.tasks.size() != static_cast<size_t>(content.tasksCount)) {
    return false;
  }
  return std::all_of(content.tasks.begin(), content.tasks.end(),
                     [&setupFile](const engine::taskfile::TaskRecord& task) { return task.localPath == setupFile; });
}

void deleteDownload(const std::string& setupFile) {
  if (setupFile.empty()) return;
  platform::deleteFile(setupFile);
  platform::deleteFile(setupFile + ".xml");
  platform::deleteFile(setupFile + std::string(kPurposeSuffix));
}

// Downloads of other setup files (another version) that an earlier run
// started: the purpose record shows they are the installer's own.
void deleteOtherDownloads(const CWorkFolder& workFolder) {
  const std::string own = workFolder.purposeRecordPath();
  if (own.empty()) return;
  std::error_code error;
  std::vector<std::string> others;
  const std::string suffix = ".exe" + std::string(kPurposeSuffix);
  for (std::filesystem::directory_iterator entry(workFolder.workFolderPath(), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string path = entry->path().string();
    if (path != own && path.ends_with(suffix)) others.push_back(path);
  }
  for (const std::string& record : others) deleteDownload(record.substr(0, record.size() - kPurposeSuffix.size()));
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
  } else if (!hadRecord) {
    // Cut off before its check: kept to resume while it is still the
    // download the configuration asks for.
    keep = downloadPurposeMatches(workFolder, configuration) &&
           taskFileUsable(workFolder.taskFilePath(), workFolder.setupFilePath());
  }
  if (!keep) deleteDownload(workFolder.setupFilePath());
  if (hadRecord) platform::deleteFile(recordPath);
  deleteOtherDownloads(workFolder);
  return keep;
}

} // namespace zk::installer
