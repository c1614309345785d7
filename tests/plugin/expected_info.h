// The plug-in's information record, byte by byte, as the host reads it: written down independently of
// the plug-in's own constant, and shared by the native tests and the tests of the DLL under Wine.
#pragma once

#include <cstdint>

namespace info_test {

inline constexpr std::uint8_t kExpectedInfo[33] = {
    33,   0,    0,    0,                 // offset 0
    0,    0,    0,    0,                 // offset 4
    0,    1,    1,    1,    1, 0, 1, 1,  // flags, offsets 8 to 15
    0xFF, 0xFF, 0xFF, 0xFF,              // offset 16: -1
    0,    0,    0,    0,                 // offset 20
    0,    0,    0,    0,                 // offset 24
    0,    0,    0,    0,    0,           // offsets 28 to 32
};

}  // namespace info_test
