#include "language/language_fixtures.h"

#include <cstring>
#include <stdexcept>
#include <zip.h>

#include "kit/embedded_package.h"

namespace zk::uitest {

const std::vector<std::string>& messagePageKeys() {
  // Laid out by hand: the keys in columns.
  // clang-format off
  static const std::vector<std::string> keys = {
      "FinshDesText",           "FinshQueText",           "ReplaceDesText",      "ReplaceQueText",
      "CancelDesText",          "CancelQueText",          "AppExistDesText",     "AppExistQueText",
      "PathErrorDesText",       "PathErrorQueText",       "YesText",             "NoText",
      "ReplaceText",            "CancelText",             "InstallRunTimeOutDesText", "InstallRunTimeOutQueText",
      "MD5FailDesText",         "MD5FailQueText",         "UrlFailDexText",      "UrlFailQueText",
      "InternetFailDesText",    "InternetFailQueText",    "InternetTimeoutDesText", "InternetTimeoutQueText",
      "ConfirmText",            "NoEnoughSpaceDesText",   "OkButtonText",        "DiskWriteFailDesText",
      "WorkFolderFailDesText",  "SetupFailDesText",       "SetupRunningDesText", "ServerFileFailDesText"};
  // clang-format on
  return keys;
}

std::map<std::string, std::string> embeddedFiles() {
  const kit::SkinPackage& package = kit::embeddedSkinPackage();
  std::map<std::string, std::string> files;
  for (const std::string& name : package.entries()) {
    if (name.empty() || name.back() == '/') continue;
    std::string content;
    if (package.read(name, content) != kit::PackageResult::ok) throw std::runtime_error("cannot read " + name);
    files[name] = std::move(content);
  }
  return files;
}

PackageOf::PackageOf(const std::map<std::string, std::string>& files) {
  const std::string path = dir_.file("skin.zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, content] : files) {
    // libzip reads the buffer when the archive is closed and frees it then.
    void* copy = std::malloc(std::max<size_t>(content.size(), 1));
    std::memcpy(copy, content.data(), content.size());
    zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path);
  if (package_.openFile(path) != kit::PackageResult::ok) throw std::runtime_error("cannot open " + path);
}

} // namespace zk::uitest
