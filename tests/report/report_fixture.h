// A test with the stand-in services running and every reporting setting
// pointed at them (registry store in the test's folder), and helpers shared
// by the reporting tests.
#pragma once

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "fixed_probe.h"
#include "platform/clock.h"
#include "services_process.h"
#include "support/temp_dir.h"

namespace zk::test {

class ReportServicesTest : public ::testing::Test {
protected:
  ReportServicesTest() : services_(dir_, {"--record-headers"}) { services_.useForSettings(dir_.file("registry")); }
  ~ReportServicesTest() override { platform::setClock(nullptr); }

  // Paths of the recorded requests, in order.
  std::vector<std::string> recordedPaths() const {
    std::vector<std::string> paths;
    for (const auto& request : services_.records())
      paths.push_back(request.path());
    return paths;
  }

  TempDir dir_;
  ServicesProcess services_;
  FixedProbe probe_;
};

// A clock the test moves by hand; real durations are the clock's own.
class ManualClock final : public platform::Clock {
public:
  explicit ManualClock(uint32_t start) : now_(start) {}
  uint32_t tickCount() override { return now_.load(); }
  void sleep(uint32_t ms) override { now_ += ms; }
  std::chrono::milliseconds realDuration(uint32_t ms) override { return std::chrono::milliseconds(ms); }
  void advance(uint32_t ms) { now_ += ms; }

private:
  std::atomic<uint32_t> now_;
};

} // namespace zk::test
