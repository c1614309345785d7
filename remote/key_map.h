// The remote key map: the vendor remote's key codes and the host's command names for them, written
// exactly as the host spells its commands. Constant data, with no construction at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bdaext {

struct RemoteKey {
  const char* name;
  std::int32_t code;
};

inline constexpr RemoteKey RemoteKeyMap[] = {
    {"Up", 0x00},          {"Down", 0x01},
    {"Right", 0x02},       {"Left", 0x03},
    {"Record", 0x04},      {"Live", 0x05},
    {"CH-", 0x06},         {"Play", 0x07},
    {"CH+", 0x08},         {"VOL+", 0x09},
    {"Power Off", 0x0A},   {"Timer", 0x0B},
    {"Mute", 0x0C},        {"Play", 0x0E},
    {"VOL-", 0x0F},        {"0", 0x10},
    {"1", 0x11},           {"2", 0x12},
    {"3", 0x13},           {"4", 0x14},
    {"5", 0x15},           {"6", 0x16},
    {"7", 0x17},           {"8", 0x18},
    {"9", 0x19},           {"Last channel", 0x1A},
    {"Favorites", 0x1B},   {"MainOsdMenu", 0x1C},
    {"Cancel", 0x1D},      {"Rewind", 0x1E},
    {"OK", 0x1F},          {"Pause", 0x40},
    {"A/B", 0x41},         {"ChangeAudio", 0x43},
    {"EPG", 0x44},         {"Subtitles", 0x45},
    {"F1", 0x46},          {"F2", 0x47},
    {"ChannelList", 0x4A}, {"Info", 0x4C},
    {"Forward", 0x4D},     {"F5", 0x52},
    {"Monitor", 0x56},     {"FullScreen", 0x58},
    {"F6", 0x5A},          {"F4", 0x5C},
    {"F3", 0x5E},
};
static_assert(sizeof(RemoteKeyMap) / sizeof(RemoteKeyMap[0]) == 47, "the map has 47 rows");

// The first row whose code is `code`, or null.
const RemoteKey* FindRemoteKey(std::int32_t code);

}  // namespace bdaext
