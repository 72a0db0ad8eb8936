/*
 * Drives a main loop without a display: a queue of posted tasks and a table of timers feed step(),
 * which run() repeats and runNested() combines with a modal driver. Tasks go before timers and one
 * timer fires per turn, so work posted by a callback runs before the next timer. The clock is a
 * counter moved by the loop itself or the process clock less an origin. The mutex guards the queue
 * alone; timers, clock and flags are used without it.
 */
#include "kit/headless_host.h"

#include <chrono>

#include "platform/clock.h"

namespace zk::kit {

namespace {

// A modal driver that keeps acting without ending the run is a test fault;
// the run ends instead of spinning for ever.
constexpr int kMaxDriverCalls = 1000;
// How long a loop in manual time waits for another thread before it jumps
// to the next timer.
constexpr auto kManualIdleWait = std::chrono::milliseconds(10);

} // namespace

HeadlessHost::HeadlessHost() : realOrigin_(platform::clock().tickCount()) {}
HeadlessHost::~HeadlessHost() = default;

std::unique_ptr<HostWindow> HeadlessHost::createWindow(WindowCore& core, HostWindow* owner,
                                                       const WindowOptions& options) {
  return std::make_unique<HeadlessWindow>(core, owner, options);
}

void HeadlessHost::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_all();
}

bool HeadlessHost::hasPending() {
  std::lock_guard lock(mutex_);
  return !tasks_.empty();
}

int HeadlessHost::runPending() {
  int count = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return count;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the mutex released, because a task may call post(), which locks it again.
    task();
    ++count;
    ++activity_;
  }
}

void HeadlessHost::setRealTime(bool real) {
  if (real == realTime_) return;
  // Read before the switch, so that time runs on and due times stay valid: manual 500 with the
  // clock at 9000 gives origin 8500, and now() is still 500.
  const uint32_t was = now();
  realTime_ = real;
  if (real) {
    realOrigin_ = platform::clock().tickCount() - was;
  } else {
    manualNow_ = was;
  }
}

uint32_t HeadlessHost::now() const { return realTime_ ? platform::clock().tickCount() - realOrigin_ : manualNow_; }

Host::TimerId HeadlessHost::startTimer(uint32_t ms, std::function<void()> callback) {
  const TimerId id = nextTimer_++;
  // A period of 0 would leave the timer due for ever, and advance() would not end.
  const uint32_t period = std::max<uint32_t>(ms, 1);
  timers_[id] = Timer{period, now() + period, std::move(callback)};
  return id;
}

void HeadlessHost::stopTimer(TimerId id) { timers_.erase(id); }

bool HeadlessHost::fireOneDue(uint32_t until) {
  auto earliest = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    // The signed difference survives wraparound: due 5 against until 0xFFFFFFF0 gives 21, so it is
    // not due yet.
    if (static_cast<int32_t>(it->second.due - until) > 0) continue;
    if (earliest == timers_.end() || static_cast<int32_t>(it->second.due - earliest->second.due) < 0) earliest = it;
  }
  if (earliest == timers_.end()) return false;
  Timer& timer = earliest->second;
  if (!realTime_) manualNow_ = timer.due;
  // Moved on before the call, since the callback may erase this entry. Counting from due keeps the
  // beat: period 10, due 100, fired at 135 gives 110.
  timer.due += timer.period;
  // The callback may stop this or any timer.
  const auto callback = timer.callback;
  callback();
  ++activity_;
  return true;
}

// With a 10 ms timer started at 0, advance(25) fires it at 10 and 20 and leaves manual time at 25.
void HeadlessHost::advance(uint32_t ms) {
  const uint32_t target = now() + ms;
  runPending();
  while (fireOneDue(target)) runPending();
  if (!realTime_) manualNow_ = target;
}

void HeadlessHost::waitForTask(uint32_t ms) {
  std::unique_lock lock(mutex_);
  posted_.wait_for(lock, platform::clock().realDuration(ms), [this] { return !tasks_.empty(); });
}

// True tells the caller to come round again, even if this step only waited or moved the clock.
bool HeadlessHost::step() {
  if (runPending() > 0) return true;
  if (fireOneDue(now())) return true;
  if (timers_.empty()) return false;
  uint32_t next = 0;
  bool first = true;
  for (const auto& [id, timer] : timers_) {
    if (first || static_cast<int32_t>(timer.due - next) < 0) next = timer.due;
    first = false;
  }
  if (realTime_) {
    waitForTask(next - now());
    return true;
  }
  {
    std::unique_lock lock(mutex_);
    if (posted_.wait_for(lock, kManualIdleWait, [this] { return !tasks_.empty(); })) return true;
  }
  // Only the clock jumps here; the timer fires in the next step, after any new tasks.
  manualNow_ = next;
  return true;
}

int HeadlessHost::run() {
  while (!quit_) {
    // Nothing scheduled: only another thread can post work.
    if (!step()) waitForTask(100);
  }
  return exitCode_;
}

void HeadlessHost::quit(int code) {
  quit_ = true;
  exitCode_ = code;
}

void HeadlessHost::runNested(NestedLoop& loop, WindowCore* modal) {
  int driverCalls = 0;
  // quit() ends this loop too, and then leaves done and result untouched.
  while (!loop.done && !quit_) {
    if (runPending() > 0 || fireOneDue(now())) continue;
    if (modalDriver_ && modal && driverCalls < kMaxDriverCalls) {
      ++driverCalls;
      const uint64_t before = activity_;
      const uint32_t time = now();
      modalDriver_(*modal);
      // Any of these signs shows that the driver got something going, so tasks and timers get
      // their turn before it is asked again.
      if (loop.done || activity_ != before || hasPending() || now() != time) continue;
    }
    // The cap counts here as well: a repeating timer would otherwise keep a loop alive whose
    // driver never answers.
    if (!timers_.empty() && driverCalls < kMaxDriverCalls) {
      step();
      continue;
    }
    if (realTime_ && !modalDriver_) {
      waitForTask(100);
      continue;
    }
    // Nobody is going to answer this window.
    loop.done = true;
    loop.result = -1;
  }
}

void HeadlessHost::endNested(NestedLoop& loop, int result) {
  loop.done = true;
  loop.result = result;
}

std::optional<std::string> HeadlessHost::chooseFolder(HostWindow*, std::string_view) {
  ++folderRequests_;
  return folderAnswer_;
}

bool HeadlessHost::runUntil(const std::function<bool()>& condition) {
  // A guard against a hang, not a measure of speed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (runPending() > 0) continue;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::unique_lock lock(mutex_);
    // The short wait also notices a condition that another thread changed without posting. Timers
    // do not fire in this loop.
    posted_.wait_for(lock, std::chrono::milliseconds(50), [this] { return !tasks_.empty(); });
  }
  return true;
}

} // namespace zk::kit
