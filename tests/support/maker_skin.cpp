/*
 * Edits a skin copy in place: copySkin makes the folder first, then the other two read one of its
 * files whole into memory, change the text and write it back over the old file.
 */
#include "support/maker_skin.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "support/std_regex.h"
#include "support/test_files.h"

namespace zk::test {

void copySkin(const std::string& from, const std::string& to) {
  // Only the parents are made here, for "a/b/skin" the folders "a/b"; the recursive copy makes
  // "skin" itself.
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

void setConfigurationLabels(const std::string& skin, const Labels& labels) {
  const std::string blockPath = skin + "/configure/configure.xml";
  std::string block = readFile(blockPath);
  for (const auto& [name, value] : labels) {
    const std::regex label("<Label name=\"" + name + "\" text=\"[^\"]*\"/>");
    // A missing label fails the test but the loop goes on, so the other labels are still changed
    // and written.
    EXPECT_TRUE(std::regex_search(block, label)) << name;
    block = std::regex_replace(block, label, "<Label name=\"" + name + "\" text=\"" + value + "\"/>");
  }
  std::ofstream(blockPath, std::ios::trunc) << block;
}

void replaceInFile(const std::string& path, const std::string& text, const std::string& replacement) {
  std::string content = readFile(path);
  const size_t at = content.find(text);
  // Returns from this function before the file is opened for writing, so it stays as it was.
  ASSERT_NE(at, std::string::npos) << text << " in " << path;
  content.replace(at, text.size(), replacement);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

} // namespace zk::test
