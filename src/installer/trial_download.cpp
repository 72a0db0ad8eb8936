/*
 * Turns a finished trial's two files into the setup file and its task file, or deletes them and
 * returns false so that the download starts without them.
 */
#include "installer/trial_download.h"

#include <cstdio>
#include <easylogging++.h>
#include <sys/stat.h>

#include "engine/task_file.h"
#include "platform/file_system.h"

namespace zk::installer {

namespace {

bool exists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link counts as existing too.
  return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

bool adoptTrialDownload(const std::string& trialFile, const std::string& trialTaskFile, const std::string& setupFile,
                        const std::string& taskFile) {
  auto dropTrial = [&] {
    platform::deleteFile(trialFile);
    platform::deleteFile(trialTaskFile);
    return false;
  };
  if (trialFile.empty() || setupFile.empty() || exists(taskFile)) return dropTrial();
  std::string text;
  if (!platform::readRegularFile(trialTaskFile, text)) return dropTrial();
  engine::taskfile::TaskFileContent content = engine::taskfile::parse(text);
  if (content.tasks.empty()) return dropTrial();
  // The parsed tasks still name the trial file, which is gone after the rename below.
  for (auto& task : content.tasks) task.localPath = setupFile;
  // rename replaces an existing setup file in one step; it fails across file systems, and the
  // trial is then dropped.
  if (std::rename(trialFile.c_str(), setupFile.c_str()) != 0) return dropTrial();
  if (!platform::writeFileAtomically(taskFile, engine::taskfile::render(content))) {
    // The bytes are in place but nothing records them: the download plans
    // afresh over them, as after a crash at this point.
    platform::deleteFile(trialTaskFile);
    // dropTrial is not used here, because the trial file already bears the setup file's name.
    return false;
  }
  platform::deleteFile(trialTaskFile);
  LOG(INFO) << " Trial download kept: " << setupFile;
  return true;
}

} // namespace zk::installer
