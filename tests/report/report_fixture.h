// A test with the stand-in services running and every reporting setting
// pointed at them (registry store in the test's folder), and helpers shared
// by the reporting tests.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "fixed_probe.h"
#include "platform/clock.h"
#include "support/manual_clock.h"
#include "support/scoped_seam.h"
#include "support/services_process.h"
#include "support/temp_dir.h"

namespace zk::test {

class ReportServicesTest : public ::testing::Test {
protected:
  ReportServicesTest() : services_(dir_, {"--record-headers"}) { services_.useForSettings(dir_.file("registry")); }

  // Paths of the recorded requests, in order.
  std::vector<std::string> recordedPaths() const {
    std::vector<std::string> paths;
    for (const auto& request : services_.records()) paths.push_back(request.path());
    return paths;
  }

  TempDir dir_;
  ServicesProcess services_;
  FixedProbe probe_;
};

} // namespace zk::test
