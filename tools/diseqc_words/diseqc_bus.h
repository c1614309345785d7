// The DiSEqC bus command set as far as the tools know it (DiSEqC 1.0 to 1.2: switches, single switch
// settings, positioners): framing, address and command bytes with their words and the names the
// composer takes. The decoder and the composer read the same rows, which keeps each the other's inverse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/host_interface.h"

namespace tools::diseqc {

// The host's record holds this many message bytes.
inline constexpr std::size_t kLongestMessage = bdaext::kDiSEqCCommandMessageCapacity;
inline constexpr std::size_t kHeaderLength = 3;  // framing, address, command

// Framing: E0 a master's command wanting no reply, first transmission; bit 0 marks a repetition and
// bit 1 a wanted reply (E1, E2, E3). E4 to E7 are a slave's replies.
inline constexpr std::uint8_t kFramingCommand = 0xE0;
inline constexpr std::uint8_t kFramingRepeatBit = 0x01;
inline constexpr std::uint8_t kFramingReplyBit = 0x02;
inline constexpr std::uint8_t kFramingLastCommand = 0xE3;

struct ReplyRow {
  std::uint8_t framing;
  const char* name;   // after "reply "
  const char* words;  // after "reply: "
};
inline constexpr ReplyRow kReplies[] = {
    {0xE4, "ok", "OK"},
    {0xE5, "not supported", "not supported"},
    {0xE6, "parity error", "parity error"},
    {0xE7, "not recognised", "not recognised"},
};

struct AddressRow {
  std::uint8_t address;
  const char* words;
};
inline constexpr AddressRow kAddresses[] = {
    {0x00, "any device"},
    {0x10, "any LNB, switcher or SMATV"},
    {0x11, "LNB"},
    {0x12, "LNB with loop-through"},
    {0x14, "switcher"},
    {0x15, "switcher with loop-through"},
    {0x18, "SMATV"},
    {0x20, "any polariser"},
    {0x21, "linear (skew) polariser"},
    {0x30, "any positioner"},
    {0x31, "polar/azimuth positioner"},
    {0x32, "elevation positioner"},
    {0x40, "any installer aid"},
    {0x41, "signal-strength aid"},
    {0x70, "any intelligent slave interface"},
    {0x71, "interface for subscriber-controlled headends"},
};
// F0 to FF are the makers' own addresses: their commands are the maker's, not the command set's.
inline constexpr std::uint8_t kFirstMakerAddress = 0xF0;

// The default address of a composed command: the whole bus for the power commands, any switch for the
// switch commands, the polar positioner (the one a USALS motor answers as) for the positioner's.
inline constexpr std::uint8_t kAddressAnyDevice = 0x00;
inline constexpr std::uint8_t kAddressAnySwitch = 0x10;
inline constexpr std::uint8_t kAddressPolarPositioner = 0x31;

// What follows the command byte.
enum class Data {
  None,         // nothing
  Committed,    // one byte: F0 plus high band (bit 0), horizontal (bit 1), LNB - 1 (bits 2 and 3)
  Uncommitted,  // one byte: F0 plus input - 1
  Drive,        // one byte: 00 without end, 01..7F seconds, 80..FF 256 - data steps
  Position,     // one byte: the stored position
  Angle,        // two bytes: high nibble E east or D west, then twelve bits of sixteenths of a degree
};

struct CommandRow {
  std::uint8_t command;
  const char* name;   // the composer's name, matched without regard to case
  const char* words;  // what the decoder says
  Data data;
  std::uint8_t address;  // the default address when composing
};
inline constexpr CommandRow kCommands[] = {
    {0x00, "reset", "reset", Data::None, kAddressAnyDevice},
    {0x01, "clear reset", "clear reset", Data::None, kAddressAnyDevice},
    {0x02, "standby", "standby", Data::None, kAddressAnyDevice},
    {0x03, "power on", "power on", Data::None, kAddressAnyDevice},
    {0x20, "set low band", "single switch: low band", Data::None, kAddressAnySwitch},
    {0x21, "set vertical", "single switch: vertical/right", Data::None, kAddressAnySwitch},
    {0x22, "set position A", "single switch: position A", Data::None, kAddressAnySwitch},
    {0x23, "set option A", "single switch: option A", Data::None, kAddressAnySwitch},
    {0x24, "set high band", "single switch: high band", Data::None, kAddressAnySwitch},
    {0x25, "set horizontal", "single switch: horizontal/left", Data::None, kAddressAnySwitch},
    {0x26, "set position B", "single switch: position B", Data::None, kAddressAnySwitch},
    {0x27, "set option B", "single switch: option B", Data::None, kAddressAnySwitch},
    {0x38, "switch", "committed switch", Data::Committed, kAddressAnySwitch},
    {0x39, "uncommitted", "uncommitted switch", Data::Uncommitted, kAddressAnySwitch},
    {0x60, "halt", "halt", Data::None, kAddressPolarPositioner},
    {0x63, "limits off", "limits off", Data::None, kAddressPolarPositioner},
    {0x66, "east limit", "set east limit", Data::None, kAddressPolarPositioner},
    {0x67, "west limit", "set west limit", Data::None, kAddressPolarPositioner},
    {0x68, "east", "drive east", Data::Drive, kAddressPolarPositioner},
    {0x69, "west", "drive west", Data::Drive, kAddressPolarPositioner},
    {0x6A, "store", "store position", Data::Position, kAddressPolarPositioner},
    {0x6B, "goto", "go to position", Data::Position, kAddressPolarPositioner},
    {0x6E, "angle", "go to angle", Data::Angle, kAddressPolarPositioner},
    {0x6F, "recalculate", "recalculate positions", Data::None, kAddressPolarPositioner},
};
inline constexpr std::uint8_t kCommandGotoPosition = 0x6B;

// Switch data (write N0, write N1).
inline constexpr std::uint8_t kSwitchDataBase = 0xF0;
inline constexpr std::uint8_t kCommittedHighBand = 0x01;
inline constexpr std::uint8_t kCommittedHorizontal = 0x02;
inline constexpr int kCommittedLnbShift = 2;
inline constexpr int kLnbCount = 4;
inline constexpr int kUncommittedInputs = 16;

// Drive data.
inline constexpr std::uint8_t kDriveWithoutEnd = 0x00;
inline constexpr int kDriveLongestSeconds = 0x7F;
inline constexpr int kDriveMostSteps = 0x80;   // data 80
inline constexpr int kDriveStepsFrom = 0x100;  // steps = 256 - data

inline constexpr int kLastPosition = 0xFF;

// Angle data.
inline constexpr std::uint8_t kAngleEast = 0xE;
inline constexpr std::uint8_t kAngleWest = 0xD;
inline constexpr int kAngleStepsPerDegree = 16;
// A polar mount turned a quarter turn from the reference looks at the horizon: no satellite lies beyond.
inline constexpr int kMotorRangeDegrees = 90;

// An angle as both directions write it: "21.125", "0", "90".
std::string AngleText(int sixteenths);

}  // namespace tools::diseqc
