/*
 * Shows an animated window while a second thread starts the product and then ends the process. The
 * timer drives the pictures on the window's thread, and the launch thread runs two delays around
 * startProduct. It hands the ending back as a posted message. The only state both sides change or
 * wait on is stopping_, which cuts the delays short.
 */
#include "ui/alient_wnd.h"

#include <algorithm>

#include "kit/control.h"
#include "platform/clock.h"
#include "ui/plain_message_wnd.h"
#include "ui/process_exit.h"
#include "ui/product_launch.h"

namespace zk::ui {

namespace {

constexpr unsigned kSpinnerFrames = 9;
constexpr unsigned kLightFrames = 12;
// From this tick count on the light layer stays empty.
constexpr unsigned kLightTicks = 23;

} // namespace

std::string shortVersion(std::string_view version) {
  if (std::count(version.begin(), version.end(), '.') != 3) return std::string(version);
  size_t dot = version.find('.');
  dot = version.find('.', dot + 1);
  dot = version.find('.', dot + 1);
  return std::string(version.substr(0, dot));
}

WaitingFrames waitingFrames(unsigned tick) {
  // Tick 0 gives spinner 1 and light 2; tick 11 gives light 12 % 12 + 1 = 1; tick 22 gives light
  // 12, the last one, since tick 23 makes counter 24.
  const unsigned counter = tick + 1;
  WaitingFrames frames;
  frames.spinner = "skin/gif/" + std::to_string(tick % kSpinnerFrames + 1) + ".png";
  if (counter <= kLightTicks) frames.light = "skin/light_gif/" + std::to_string(counter % kLightFrames + 1) + ".png";
  return frames;
}

CAlientWnd::CAlientWnd(std::string command, std::string_view softwareVersion)
    : command_(std::move(command)), version_(shortVersion(softwareVersion)) {}

CAlientWnd::~CAlientWnd() {
  {
    // Set under the mutex so that pause cannot miss the wake-up between testing the flag and going
    // to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  // The thread uses this object's members, so it must finish before they are destroyed.
  if (launcher_.joinable()) launcher_.join();
}

int CAlientWnd::run(kit::Host& host) {
  kit::WindowOptions options;
  options.title = kTitle;
  options.transparent = true;
  if (!create(host, nullptr, options)) return -1;
  centerWindow();
  showWindow(true, true);
  return showModal();
}

void CAlientWnd::InitWindow() {
  foreImage_ = findControl("foreImage");
  outImage_ = findControl("outImage");
  versionLabel_ = findControl("version");
  if (versionLabel_ != nullptr) versionLabel_->setText(versionLabel_->text() + version_);
  setTimer(kAnimationTimer, kAnimationPeriod);
  launcher_ = std::thread([this] { launch(); });
}

void CAlientWnd::onTimer(unsigned) {
  const WaitingFrames frames = waitingFrames(ticks_++);
  if (foreImage_ != nullptr) foreImage_->setBkImage(frames.spinner);
  if (outImage_ != nullptr) outImage_->setBkImage(frames.light);
}

bool CAlientWnd::handleMessage(const kit::WindowMessage& message) {
  if (message.id == kEndMessage) ui::endProcessNow(0);
  return WindowImplBase::handleMessage(message);
}

bool CAlientWnd::pause(uint32_t ms) {
  std::unique_lock lock(mutex_);
  // wait_for answers the predicate's value, so a spurious wake-up goes on waiting and a stop set
  // beforehand returns at once.
  return !stopped_.wait_for(lock, platform::clock().realDuration(ms), [this] { return stopping_; });
}

void CAlientWnd::launch() {
  if (!pause(kLaunchDelay)) return;
  const int error = startProduct(command_);
  if (error != 0) PlainMessageWnd::show(host(), kErrorCaption, startFailureText(error));
  if (!pause(kEndDelay)) return;
  postMessage(kEndMessage);
}

} // namespace zk::ui
