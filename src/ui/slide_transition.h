// The arithmetic of the slideshow, apart from any window: which state a dot
// stands for, which dot the timer selects next, and where in the strip of
// slides each frame of a transition is cut.
//
// The strip holds slide k in cell k - 1 and a second copy of slide 1 in the
// last cell (cell n), so that going on from slide n to slide 1 also moves
// to the right. States: 1 shows slide 1, 2 slide 2, 0 slide 3.
//
// Threads: pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zk::ui {

// Frames of one transition and the pause between two of them.
inline constexpr int kTransitionFrames = 20;
inline constexpr uint32_t kTransitionFrameDelay = 50;

// A transition's code: from x 10 + to.
inline constexpr int transitionCode(int from, int to) { return from * 10 + to; }

// Start and end of a transition in the strip, in pixels.
struct TransitionSpan {
  int start = 0;
  int end = 0;
  bool operator==(const TransitionSpan&) const = default;
};

// The span of a code for slides of width pixels and `slides` dots; nullopt
// for a code that moves nothing (1 to 1, or a state pair without a move).
std::optional<TransitionSpan> transitionSpan(int code, int width, int slides);

// Where frame (1..kTransitionFrames) is cut. The step is the span divided
// by the frame count in whole pixels, so a move that is no multiple of it
// stops a few pixels short of its end (650 / 20: steps of 32, the last
// frame 10 short); the next timer tick starts from the exact cell again.
int transitionFrameOffset(const TransitionSpan& span, int frame);

// The image cache name of a frame: "%02d%02d" of code and frame ("1201").
std::string transitionFrameName(int code, int frame);

// The state dot number (1, 2, 3) stands for; -1 for any other number.
int dotState(int dotNumber);

// The dot (1-based) the timer selects when slideIndex shows: the next
// slide's dot, dot 1 where the layout has fewer dots; 0 without dots.
int nextDot(int slideIndex, int dots);

} // namespace zk::ui
