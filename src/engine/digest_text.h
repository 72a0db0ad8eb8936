// Hexadecimal digest texts. The engine writes them in lower case; a
// configuration or a command line may give the same digest in upper case,
// or mixed, as many tools print it. Two texts name the same digest when
// they are equal but for the case of their letters.
//
// Threads: pure functions, any thread.
#pragma once

#include <string_view>

namespace zk::engine {

// True when a and b are the same text but for ASCII letter case. An empty
// text names no digest and equals nothing, not even another empty text.
bool sameDigest(std::string_view a, std::string_view b);

} // namespace zk::engine
