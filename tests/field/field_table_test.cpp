// The table of servers as they behave in the field (tests/field/*_rows.cpp),
// each row run against the real client. Every row checks three things: how
// the run ends (the served file, or the failure's exit code and the texts
// that say what went wrong), the number of requests the server saw, and the
// time the run took. Each row prints its figures, so that a change in the
// engine's traffic can be read off the test's output.
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "field/field_run.h"

namespace zk::test {
namespace {

class FieldTable : public ::testing::TestWithParam<FieldRow> {};

// The last count lines of text, for the figures the row prints.
std::vector<std::string> lastLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  return lines;
}

TEST_P(FieldTable, EndsAsTheRowSaysWithinItsRequestsAndTime) {
  const FieldRow& row = GetParam();
  if (row.client.needsRoot && ::geteuid() != 0) GTEST_SKIP() << row.name << " mounts a file system, which needs root";
  FieldRun run(row);
  const FieldResult result = run.run();
  std::cout << "[field] " << row.name << " (" << row.what << "): " << result.summary() << std::endl;
  for (const std::string& line : lastLines(result.output, 3)) std::cout << "[field]   " << line << std::endl;
  RecordProperty("figures", result.summary());
  const std::string context = std::string(row.name) + ": " + result.summary() + "\n" + result.output;

  EXPECT_EQ(result.exitCode, row.end.exitCode) << context;
  EXPECT_EQ(result.fileMatches, row.end.fileMatches.value_or(row.end.exitCode == 0)) << context;
  for (const std::string& text : row.end.texts) {
    EXPECT_TRUE(result.output.find(text) != std::string::npos || result.log.find(text) != std::string::npos)
        << "\"" << text << "\" is neither in the output nor in the log\n"
        << context;
  }
  for (const std::string& text : row.end.absentTexts) {
    EXPECT_EQ(result.output.find(text), std::string::npos) << "\"" << text << "\" is in the output\n" << context;
  }

  const FieldBounds& bounds = row.bounds;
  EXPECT_LE(result.requests, bounds.maxRequests) << context;
  EXPECT_GE(result.requests, bounds.minRequests) << context;
  if (bounds.maxRefused >= 0) {
    EXPECT_LE(result.refused, bounds.maxRefused) << context;
  }
  EXPECT_GE(result.refused, bounds.minRefused) << context;
  if (bounds.maxPerClockSecond > 0) {
    EXPECT_LE(result.perClockSecond(), bounds.maxPerClockSecond) << context;
  }
  EXPECT_LE(result.clockSeconds, bounds.maxClockSeconds) << context;
  EXPECT_GE(result.clockSeconds, bounds.minClockSeconds) << context;
  if (bounds.maxTrafficPerFile > 0) {
    ASSERT_GE(result.bodyBytes, 0) << "only the fault server counts its bytes";
    EXPECT_LE(static_cast<double>(result.bodyBytes), bounds.maxTrafficPerFile * static_cast<double>(run.body().size()))
        << context;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, FieldTable, ::testing::ValuesIn(fieldTable()),
                         [](const ::testing::TestParamInfo<FieldRow>& row) { return std::string(row.param.name); });

} // namespace
} // namespace zk::test
