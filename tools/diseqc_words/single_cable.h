// Single-cable systems: several tuners share one cable, each owning a user band (a slice of the
// cable's band at a frequency of its own), and ask the router or LNB for a transponder with a tuning
// message. Two generations: the first is DiSEqC-framed (address 10 or 11, commands 5A to 5D), the
// second is not (its first byte is the command). Their facts, and the decoder's and the composer's
// parts for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/diseqc_words/diseqc_bus.h"
#include "tools/diseqc_words/diseqc_meaning.h"
#include "tools/diseqc_words/diseqc_name_parser.h"
#include "tools/diseqc_words/diseqc_words.h"

namespace tools::diseqc {

// ---- The first generation (DiSEqC-framed) --------------------------------------------------------

// Channel change D1 D2: D1 = (user band - 1) << 5 | bank << 2 | T >> 8, D2 = T & FF. T = 0 with bank 0
// is the power off that gives the user band back.
inline constexpr std::uint8_t kSingleCableChannelChange = 0x5A;
// D1 D2: 00 00 every user band sends its test signal; D1 = (user band - 1) << 5 | 1 asks for
// configuration D2, | 2 for local oscillator D2.
inline constexpr std::uint8_t kSingleCableQuery = 0x5B;
// 5C and 5D are 5A and 5B for a PIN-protected user band, the PIN one byte more at the end.
inline constexpr std::uint8_t kSingleCableWithPin = 0x02;
inline constexpr std::size_t kSingleCableData = 2;
inline constexpr int kSingleCableUserBands = 8;
inline constexpr int kSingleCableUserBandShift = 5;
// The bank is the committed switch's low three bits: high band, horizontal, position B (LNB 2).
inline constexpr int kSingleCableBankShift = 2;
inline constexpr int kSingleCableBankMask = 0x07;
inline constexpr int kSingleCableLnbs = 2;
inline constexpr int kSingleCableWordBits = 10;
// T = round((IF + user band frequency) / 4) - 350, in MHz.
inline constexpr int kSingleCableStepMHz = 4;
inline constexpr int kSingleCableWordOffset = 350;
inline constexpr int kSingleCableAskConfiguration = 0x01;
inline constexpr int kSingleCableAskOscillator = 0x02;

// The addresses that take the first generation's commands: any LNB, switcher or SMATV, and LNB.
inline constexpr std::uint8_t kAddressLnb = 0x11;
inline bool IsSingleCableAddress(std::uint8_t address) {
  return address == kAddressAnySwitch || address == kAddressLnb;
}

// ---- The second generation (not framed) ----------------------------------------------------------

// Channel change D1 D2 D3: D1 = (user band - 1) << 3 | T >> 8, D2 = T & FF, T = IF - 100 (11 bits);
// D3 = position << 2 | horizontal << 1 | high band, the switch's bits with 64 positions (LNB 1 is 0).
// T = 0 with D3 = 0 is the power off. 71 is the same with the PIN as a fifth byte.
inline constexpr std::uint8_t kSingleCableIIChannelChange = 0x70;
inline constexpr std::uint8_t kSingleCableIIChannelChangeWithPin = 0x71;
inline constexpr std::size_t kSingleCableIIData = 3;
// Queries, as one implementation reads the standard: which user bands there are, which have a PIN,
// which are in use (no data); one user band's frequency, and its switch settings (D1 as above, T = 0).
inline constexpr std::uint8_t kSingleCableIIBandsThere = 0x7A;
inline constexpr std::uint8_t kSingleCableIIBandsWithPin = 0x7B;
inline constexpr std::uint8_t kSingleCableIIBandsInUse = 0x7C;
inline constexpr std::uint8_t kSingleCableIIBandFrequency = 0x7D;
inline constexpr std::uint8_t kSingleCableIIBandSwitch = 0x7E;
inline constexpr int kSingleCableIIUserBands = 32;
inline constexpr int kSingleCableIIUserBandShift = 3;
inline constexpr int kSingleCableIIWordBits = 11;
inline constexpr int kSingleCableIIWordOffset = 100;
inline constexpr int kSingleCableIILnbs = 64;

inline bool IsSingleCableIICommand(std::uint8_t first) {
  return first == kSingleCableIIChannelChange || first == kSingleCableIIChannelChangeWithPin ||
         (first >= kSingleCableIIBandsThere && first <= kSingleCableIIBandSwitch);
}

// ---- Both ----------------------------------------------------------------------------------------

// The transponder's IF and a user band's frequency lie in the tuner's band.
inline constexpr int kLowestIfMHz = 950;
inline constexpr int kHighestIfMHz = 2150;
inline constexpr int kLastPin = 0xFF;

// The first generation's command byte after the address, with its data; none for another form.
std::optional<Meaning> SingleCableMeaning(std::uint8_t command, const std::uint8_t* data, std::size_t length);
// A second-generation message from its first byte; none for another form.
std::optional<Meaning> SingleCableIIMeaning(const std::uint8_t* bytes, std::size_t length);

// "unicable ..." and "unicable II ...", the options already taken off the tokens.
std::vector<std::uint8_t> ComposeSingleCable(const Tokens& tokens, const Options& options);

}  // namespace tools::diseqc
