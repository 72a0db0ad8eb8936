// The slideshow of the running page: the product pictures in the control
// "image_play", changed by the owner's slide timer or by a click on one of
// the dots below them, with a horizontal slide of kTransitionFrames frames.
//
// The owner (the main window) answers the number of slides (its dots), the
// slide size, its slide timer's id and period; it hands the timer's ticks to
// onSlideTimer and its "selectchanged" notifications to onSelectChanged.
//
// A transition's frames run from the host's timer, kTransitionFrameDelay
// apart (the first at once), so a transition never freezes the window. Each
// frame becomes the background of "image_play", and the dots, its children,
// paint over it; a repaint for any other reason shows the frame last drawn,
// not slide 1. A selection during a transition ends it where it is and starts
// the next one from the state the first one was heading for.
//
// Threads: main thread only. The owner outlives the slideshow.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/host.h"
#include "ui/slide_pictures.h"
#include "ui/slide_transition.h"

namespace zk::kit {
class Control;
class Option;
class WindowImplBase;
} // namespace zk::kit

namespace zk::ui {

class SlideShow {
public:
  SlideShow(kit::WindowImplBase& owner, kit::Control* area, std::vector<kit::Option*> dots, unsigned timerId,
            uint32_t period, int width, int height);
  ~SlideShow();
  SlideShow(const SlideShow&) = delete;
  SlideShow& operator=(const SlideShow&) = delete;

  // Makes the pictures (the first time), shows slide 1 with dot 1 lit and
  // starts the slide timer.
  void start();
  // The owner's slide timer fired: select the next slide's dot.
  void onSlideTimer();
  // A "selectchanged" of sender: true when sender is one of the dots, which
  // restarts the slide timer and moves to the dot's slide.
  bool onSelectChanged(const kit::Control* sender);
  // Kills the slide timer and ends a running transition where it is; the
  // picture stays and later selections change nothing until start().
  void stop();

  int slideIndex() const { return slideIndex_; }
  int slidesFound() const { return slidesFound_; }
  bool isTransitionRunning() const { return frameTimer_ != 0; }

private:
  SlideTexts collectTexts() const;
  void runTransition(int from, int to);
  void drawNextFrame();
  void endTransition();

  kit::WindowImplBase& owner_;
  kit::Control* area_;
  std::vector<kit::Option*> dots_;
  const unsigned timerId_;
  const uint32_t period_;
  const int width_;
  const int height_;
  bool built_ = false;
  bool stopped_ = true;
  int slidesFound_ = 0;
  int slideIndex_ = 1;
  // The running transition.
  int code_ = 0;
  TransitionSpan span_{};
  int frame_ = 0;
  kit::Host::TimerId frameTimer_ = 0;
};

} // namespace zk::ui
