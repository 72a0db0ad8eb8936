// The inline markup of a formatted text: the runs cover the plain text in
// order without gaps, and every link lies inside it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "kit/text_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zk::kit::StyledText styled = zk::kit::parseMarkup(std::string_view(reinterpret_cast<const char*>(data), size));
  ZK_FUZZ_CHECK(styled.plain.size() <= size);
  size_t covered = 0;
  for (const zk::kit::TextRun& run : styled.runs) {
    ZK_FUZZ_CHECK(run.start == covered && run.end > run.start);
    ZK_FUZZ_CHECK(run.link < static_cast<int>(styled.links.size()));
    covered = run.end;
  }
  ZK_FUZZ_CHECK(covered == styled.plain.size());
  for (const zk::kit::TextLink& link : styled.links) {
    ZK_FUZZ_CHECK(link.start <= link.end && link.end <= styled.plain.size());
  }
  return 0;
}
