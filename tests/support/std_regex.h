// <regex>, for the tests that match log lines and texts. With the
// sanitizers' instrumentation gcc warns that libstdc++'s own automaton may
// read an uninitialised std::function when it moves a state
// (-Wmaybe-uninitialized, some eighty times per build). The state is made
// whole before it is moved, so the warning is silenced here, for the
// header's code only: a warning of ours still stands out.
#pragma once

// clang has no such warning (and would warn of the unknown name).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
