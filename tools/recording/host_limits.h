// The ranges the simulator's readers (scenarios and recordings alike) take for what a host hands to
// SendDiSEqC: a length well beyond the message's either way, since a host may give a wrong one and
// the plug-in must refuse it, and counts and pauses beyond what any host asks for.
#pragma once

#include <cstdint>

namespace tools {

inline constexpr std::int32_t kLargestDiSEqCLength = 1000;  // the length field: -1000 .. 1000
inline constexpr std::int32_t kLargestDiSEqCCount = 1000;
inline constexpr std::int32_t kLongestDiSEqCPauseMs = 10000;

}  // namespace tools
