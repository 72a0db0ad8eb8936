// The download address that the product's web page announces: the value of
// the first data-dl-url attribute written with single quotes.
#pragma once

#include <string>
#include <string_view>

namespace zk::installer {

// The value after the first "data-dl-url='" up to the next "'" (the rest of
// the page when no quote closes it); empty when the marker is missing.
std::string announcedUrlIn(std::string_view page);

} // namespace zk::installer
