#include "installer/download_purpose.h"

#include <sstream>

#include "engine/digest_text.h"
#include "installer/configure.h"
#include "installer/work_folder.h"
#include "platform/file_system.h"

namespace zk::installer {

bool writeDownloadPurpose(const CWorkFolder& workFolder, const CConfigure& configuration) {
  const std::string path = workFolder.purposeRecordPath();
  if (path.empty()) return false;
  return platform::writeFileAtomically(path, configuration.softwareVersion() + "\n" + configuration.md5() + "\n" +
                                                 configuration.md5Extra() + "\n");
}

bool downloadPurposeMatches(const CWorkFolder& workFolder, const CConfigure& configuration) {
  std::string text;
  // Three short lines; anything larger, a link or no regular file is no
  // record of ours.
  constexpr size_t kRecordLimit = 4096;
  if (platform::readSmallFile(workFolder.purposeRecordPath(), kRecordLimit, text) != platform::FileRead::ok) {
    return false;
  }
  std::istringstream lines(text);
  std::string version;
  if (!std::getline(lines, version) || version != configuration.softwareVersion()) return false;
  for (std::string digest; std::getline(lines, digest);) {
    if (engine::sameDigest(digest, configuration.md5()) || engine::sameDigest(digest, configuration.md5Extra())) {
      return true;
    }
  }
  return false;
}

} // namespace zk::installer
