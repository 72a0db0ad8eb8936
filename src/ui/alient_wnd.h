// The waiting window of the hand-over to the installed product: a 320 x 320
// borderless, transparent picture ("transWnd.xml") with the logo, the
// product's version and two looping frame animations. About a second after
// it is shown its launch thread starts the product; about a second later the
// installer's process ends (exit code 0, the log flushed). When the product
// cannot start, a plain box "CreateProcess failed (N)" comes first and the
// process ends a second after the user closed it.
//
//   CAlientWnd waiting(command, softwareVersion);
//   waiting.run(host);   // does not come back: the process ends
//
// Animation: every tick of the window's timer (150 ms) advances one counter;
// "foreImage" shows the spinner frame skin/gif/N.png (1..9 in a loop) and
// "outImage" the light frame skin/light_gif/N.png (from 2 on, in a loop of
// 12) until the 24th tick, after which the light layer is empty.
//
// Threads: the window on the main thread; one launch thread of its own,
// which sleeps, starts the product, may show the box (on the main thread,
// waiting for it) and posts the end. The window takes its launch thread
// down with it (it is stopped and joined), which matters only where the
// window goes before the process does.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "kit/window_impl_base.h"

namespace zk::ui {

// The version as the window shows it: cut before its third dot when it has
// exactly three ("5.0.0.0" -> "5.0.0"), else unchanged.
std::string shortVersion(std::string_view version);

// The frames one animation tick shows: tick is the counter before the tick
// (0 for the first); an empty light means no image.
struct WaitingFrames {
  std::string spinner;
  std::string light;
};
WaitingFrames waitingFrames(unsigned tick);

class CAlientWnd : public kit::WindowImplBase {
public:
  static constexpr unsigned kAnimationTimer = 1000;
  static constexpr uint32_t kAnimationPeriod = 150;
  static constexpr uint32_t kLaunchDelay = 1000;
  static constexpr uint32_t kEndDelay = 1000;
  static constexpr uint32_t kEndMessage = kit::kUserMessage + 2; // 1026
  // "alientWnd" and "CALIENTWND_UI_Frame" are the window's own title and class names; keep them.
  static constexpr const char* kTitle = "alientWnd";
  static constexpr const char* kErrorCaption = "error";

  CAlientWnd(std::string command, std::string_view softwareVersion);
  ~CAlientWnd() override;

  // Creates the window without an owner, centres it, shows it with the
  // focus and runs it modally. Comes back only when the window could not
  // be built, or on a headless host that nothing drives.
  int run(kit::Host& host);

  std::string windowClassName() const override { return "CALIENTWND_UI_Frame"; }
  std::string skinFile() const override { return "transWnd.xml"; }
  void InitWindow() override;
  // The layout has no buttons; a click does nothing.
  void onClick(kit::Notification&) override {}
  bool handleMessage(const kit::WindowMessage& message) override;
  void onTimer(unsigned id) override;

  const std::string& command() const { return command_; }
  const std::string& version() const { return version_; }

private:
  void launch();
  // Waits ms clock milliseconds; false when the window is going.
  bool pause(uint32_t ms);

  const std::string command_;
  const std::string version_;
  unsigned ticks_ = 0;
  kit::Control* foreImage_ = nullptr;
  kit::Control* outImage_ = nullptr;
  kit::Control* versionLabel_ = nullptr;

  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false; // guarded by mutex_
  std::thread launcher_;
};

} // namespace zk::ui
