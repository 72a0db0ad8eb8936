// The minutes of a step as the install events and log lines give them:
// milliseconds / 1000 / 60, cut to hundredths, then rounded to one decimal
// ("1.5" for 90 s; 100 s are 1.66 minutes and give "1.7").
#pragma once

#include <cstdint>
#include <string>

namespace zk::installer {

std::string minutesText(uint32_t elapsedMs);

} // namespace zk::installer
