// A maker's skin for tests: a copy of a skin folder whose configuration
// block names another product, with some texts of its files changed and
// files added or replaced, as a maker makes one from ours.
//
// Setup helpers: a label or text that is not there fails the test that
// asked for it (gtest failure), since the skin would not be what it expects.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zk::test {

using Labels = std::vector<std::pair<std::string, std::string>>;

// Copies the folder from (recursively) to to, which must not exist (its
// parent folders are made).
void copySkin(const std::string& from, const std::string& to);

// Gives each named label of skin/configure/configure.xml its new text.
void setConfigurationLabels(const std::string& skin, const Labels& labels);

// Replaces the first occurrence of text in the file at path by replacement.
void replaceInFile(const std::string& path, const std::string& text, const std::string& replacement);

} // namespace zk::test
