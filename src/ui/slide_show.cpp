/*
 * Drives the slideshow by way of its dots: a timer tick merely selects a dot, and the selection
 * notice, whether from a tick or a click, starts the move. Two timers are at work, the owner's for
 * the pause between slides and the host's for the frames of a transition. The current slide number
 * already names the target while its transition is still running.
 */
#include "ui/slide_show.h"

#include <algorithm>

#include "kit/option.h"
#include "kit/window_impl_base.h"

namespace zk::ui {

SlideShow::SlideShow(kit::WindowImplBase& owner, kit::Control* area, std::vector<kit::Option*> dots, unsigned timerId,
                     uint32_t period, int width, int height)
    : owner_(owner), area_(area), dots_(std::move(dots)), timerId_(timerId), period_(period), width_(width),
      height_(height) {}

// The frame timer's callback holds this object's pointer, so it must be stopped before the object
// goes.
SlideShow::~SlideShow() { endTransition(); }

SlideTexts SlideShow::collectTexts() const {
  SlideTexts texts;
  for (int d = 1;; ++d) {
    const kit::Control* caption = owner_.findControl("anima_text_" + std::to_string(d));
    const kit::Control* extra = owner_.findControl("anima_text_extra_" + std::to_string(d));
    // Numbering starts at 1 and ends at the first number that has neither control.
    if (caption == nullptr && extra == nullptr) break;
    if (caption != nullptr) texts.captions.push_back(caption->text());
    if (extra != nullptr) texts.extras.push_back(extra->text());
  }
  return texts;
}

void SlideShow::start() {
  // The pictures are made once; a later start() does not read the texts again.
  if (!built_) {
    slidesFound_ =
        buildSlidePictures(owner_.core().images(), collectTexts(), static_cast<int>(dots_.size()), width_, height_);
    built_ = true;
  }
  endTransition();
  // Cleared before the dot is selected, because onSelectChanged ignores selections while this is
  // set.
  stopped_ = false;
  slideIndex_ = 1;
  // The selection comes back through onSelectChanged: it restarts the timer
  // and asks for a move from slide 1 to slide 1, which moves nothing.
  if (!dots_.empty()) dots_.front()->setSelected(true);
  if (area_ != nullptr) area_->setBkImage(kFirstFrameImage);
  // Set here as well, so the timer also runs when there is no dot to select.
  owner_.setTimer(timerId_, period_);
}

void SlideShow::onSlideTimer() {
  const int dot = nextDot(slideIndex_, static_cast<int>(dots_.size()));
  if (dot > 0) dots_[static_cast<size_t>(dot - 1)]->setSelected(true);
}

bool SlideShow::onSelectChanged(const kit::Control* sender) {
  const auto found = std::find(dots_.begin(), dots_.end(), sender);
  if (sender == nullptr || found == dots_.end()) return false;
  const int target = dotState(static_cast<int>(found - dots_.begin()) + 1);
  // A stopped show still answers true, as the sender is one of its dots.
  if (target < 0 || stopped_) return true;
  // Restarting the timer gives a slide picked by a click a full period too.
  owner_.setTimer(timerId_, period_);
  runTransition(slideIndex_, target);
  slideIndex_ = target;
  return true;
}

void SlideShow::stop() {
  stopped_ = true;
  owner_.killTimer(timerId_);
  endTransition();
}

void SlideShow::runTransition(int from, int to) {
  endTransition();
  const int code = transitionCode(from, to);
  const auto span = transitionSpan(code, width_, static_cast<int>(dots_.size()));
  // No span means there is nothing to move; a transition that was running has been ended all the
  // same.
  if (!span) return;
  code_ = code;
  span_ = *span;
  frame_ = 0;
  frameTimer_ = owner_.host().startTimer(kTransitionFrameDelay, [this] { drawNextFrame(); });
  drawNextFrame();
}

void SlideShow::drawNextFrame() {
  // Counted up before drawing, so frames run from 1 to kTransitionFrames.
  ++frame_;
  const std::string name = transitionFrameName(code_, frame_);
  const int x = transitionFrameOffset(span_, frame_);
  if (makeTransitionFrame(owner_.core().images(), name, x, width_, height_) && area_ != nullptr) {
    area_->setBkImage(name);
    // Shown now, even when the loop has more to do before it paints.
    if (kit::HostWindow* window = owner_.hostWindow()) window->paintNow();
  }
  if (frame_ >= kTransitionFrames) endTransition();
}

void SlideShow::endTransition() {
  // Zero means no frame timer is running, which makes repeated calls harmless.
  if (frameTimer_ == 0) return;
  owner_.host().stopTimer(frameTimer_);
  frameTimer_ = 0;
}

} // namespace zk::ui
