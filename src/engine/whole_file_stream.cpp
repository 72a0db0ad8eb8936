#include "engine/whole_file_stream.h"

namespace zk::engine {

bool WholeFileStream::claim() {
  bool expected = false;
  return kept_.compare_exchange_strong(expected, true);
}

void WholeFileStream::reached(int64_t end) {
  int64_t known = reach_.load();
  while (end > known && !reach_.compare_exchange_weak(known, end)) {
  }
}

void WholeFileStream::reset() {
  refused_ = false;
  kept_ = false;
  reach_ = 0;
}

} // namespace zk::engine
