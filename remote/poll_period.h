// How often the remote worker asks the driver for the last key: the first time one period after the
// instance is made, then one period after each poll, as its wait on the stop event times out. The
// tools that follow the worker's polls (the simulator's scenarios, the fuzzer's invariants) take it
// from here.
#pragma once

#include <platform/platform.h>

namespace bdaext {

inline constexpr DWORD kRemotePollPeriodMs = 100;

}  // namespace bdaext
