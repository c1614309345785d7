// Interface identifiers of the platform's kernel-streaming interfaces that the plug-in asks for.
// Named here once so that both builds use the same values without linking a GUID library.
#pragma once

#include <platform/platform.h>

namespace platform {

// {31EFAC30-515C-11D0-A9AA-00AA0061BE93}
inline constexpr IID kIidKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
// {423C13A2-2070-11D0-9EF7-00AA00A216A1}
inline constexpr IID kIidKsObject = {0x423C13A2, 0x2070, 0x11D0, {0x9E, 0xF7, 0x00, 0xAA, 0x00, 0xA2, 0x16, 0xA1}};
// {00000000-0000-0000-C000-000000000046}
inline constexpr IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace platform
