/*
 * Table lookups and integer arithmetic that keep no state between calls: a transition code selects
 * a pixel span, and the span with a frame number gives the cut position.
 */
#include "ui/slide_transition.h"

#include <cstdio>

namespace zk::ui {

std::optional<TransitionSpan> transitionSpan(int code, int width, int slides) {
  switch (code) {
  // State 0 shows slide 3 in cell 2, so at width 650 the move runs from 1300 to the copy of slide
  // 1 at 1950.
  case transitionCode(0, 1): return TransitionSpan{2 * width, 3 * width};
  case transitionCode(0, 2): return TransitionSpan{2 * width, width};
  case transitionCode(1, 0): return TransitionSpan{0, 2 * width};
  case transitionCode(1, 2): return TransitionSpan{0, width};
  case transitionCode(2, 0): return TransitionSpan{width, 2 * width};
  // With two slides the copy of slide 1 sits in cell 2, to the right.
  case transitionCode(2, 1): return TransitionSpan{width, slides == 2 ? 2 * width : 0};
  default: return std::nullopt;
  }
}

int transitionFrameOffset(const TransitionSpan& span, int frame) {
  if (span.start < span.end) return span.start + (span.end - span.start) / kTransitionFrames * frame;
  // Moving left, frame 20 of a move from 1300 to 650 is cut at 1300 - 32 * 20 = 660.
  return span.start - (span.start - span.end) / kTransitionFrames * frame;
}

std::string transitionFrameName(int code, int frame) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d", code, frame);
  return name;
}

int dotState(int dotNumber) {
  switch (dotNumber) {
  case 1: return 1;
  case 2: return 2;
  case 3: return 0;
  default: return -1;
  }
}

int nextDot(int slideIndex, int dots) {
  if (dots <= 0) return 0;
  const int wanted = slideIndex + 1;
  return wanted <= dots ? wanted : 1;
}

} // namespace zk::ui
