// The remote worker's case tables, shared by the native and the Wine suites: sequences of driver
// reports on each road and the host's commands they must give.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_property_set.h"

namespace remote_cases {

using fakes::RemoteReport;
using Names = std::vector<std::string>;

inline constexpr std::uint32_t kHeld = 0x10000;
inline constexpr std::uint32_t kNoKey = 0xFFFF;

inline std::chrono::milliseconds ScriptTime(std::size_t polls) {
  return std::chrono::milliseconds(100 * (polls + 1) + 3000);  // generous for a loaded machine
}

// What a test says when the driver's script was not used up within `bound`.
inline std::string ScriptNotServed(std::size_t polls, std::chrono::milliseconds bound) {
  return "the worker did not poll through its " + std::to_string(polls) + " scripted reports (and one more) within " +
         std::to_string(bound.count()) + " ms";
}

inline std::vector<RemoteReport> Reports(const std::vector<std::uint32_t>& codes) {
  std::vector<RemoteReport> reports;
  reports.reserve(codes.size());
  for (std::uint32_t code : codes) reports.push_back(RemoteReport{S_OK, code});
  return reports;
}

inline std::vector<std::uint32_t> Repeat(std::uint32_t code, int times) {
  return std::vector<std::uint32_t>(times, code);
}

template <class T>
std::vector<T> Join(std::initializer_list<std::vector<T>> parts) {
  std::vector<T> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

struct PinCase {
  const char* name;
  std::vector<RemoteReport> reports;
  Names expected;
};

// Test runners name a case by its name rather than by its bytes.
inline void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

inline const std::vector<PinCase>& PinCases() {
  static const std::vector<PinCase> cases = {
      // A no-key report does not reset the count: the last held report is the eighth.
      PinCase{"HeldKeyRepeatsAfterFive",
              Reports(Join<std::uint32_t>({{0x05}, Repeat(kHeld, 7), {kNoKey}, {kHeld}})),
              {"Live", "Live", "Live", "Live"}},
      PinCase{
          "SecondKeyThenHeld", Reports(Join<std::uint32_t>({{0x05, 0x06}, Repeat(kHeld, 6)})), {"Live", "CH-", "CH-"}},
      PinCase{"HeldBeforeAnyPressRepeatsCodeZero", Reports(Repeat(kHeld, 7)), {"Up", "Up"}},
      PinCase{"UnmappedPressIsRememberedButGivesNothing", Reports(Join<std::uint32_t>({{0x0D}, Repeat(kHeld, 6)})), {}},
      PinCase{"SamePressAgainResetsTheCount",
              Reports(Join<std::uint32_t>({{0x05}, Repeat(kHeld, 5), {0x05}, {kHeld}})),
              {"Live", "Live"}},
      PinCase{"FailedReadNeitherDispatchesNorResets",
              Join<RemoteReport>(
                  {Reports(Join<std::uint32_t>({{0x09}, Repeat(kHeld, 5)})), {{E_FAIL, 0x0C}}, Reports({kHeld})}),
              {"VOL+", "VOL+"}},
      PinCase{"KeyHeldLongKeepsRepeating", Reports(Join<std::uint32_t>({{0x0F}, Repeat(kHeld, 15)})),
              Names(11, "VOL-")},
      PinCase{"EveryPressDispatches",
              Reports({0x1A, 0x0A, 0x0E, 0x07, 0x4A, kNoKey, 0x5E}),
              {"Last channel", "Power Off", "Play", "Play", "ChannelList", "F3"}}};
  return cases;
}

// Reads the driver answers S_OK without the code: nothing written (0 bytes) or only the first word
// (4 bytes). Each is no key, whatever the value held before: the initial 1 ("Down"), the last press,
// or the key-held report of a held key; a whole value read after them counts as ever.
inline const std::vector<PinCase>& ReadsWithoutTheCodeCases() {
  static const std::vector<PinCase> cases = {
      PinCase{"ReadsWithoutTheCodeBeforeAnyKeyGiveNothing",
              {{S_OK, 0x09, 0}, {S_OK, 0x09, 4}, {S_OK, 0x09, 0}, {S_OK, kNoKey}},
              {}},
      PinCase{"ReadsWithoutTheCodeAfterAPressGiveNothing",
              {{S_OK, 0x05}, {S_OK, 0x09, 0}, {S_OK, 0x09, 4}, {S_OK, 0x06}, {S_OK, 0x09, 0}},
              {"Live", "CH-"}},
      PinCase{"ReadsWithoutTheCodeDuringAHeldKeyNeitherRepeatNorReset",
              Join<RemoteReport>({Reports(Join<std::uint32_t>({{0x05}, Repeat(kHeld, 5)})),
                                  {{S_OK, kHeld, 0}, {S_OK, kHeld, 4}},
                                  Reports({kHeld})}),
              {"Live", "Live"}}};
  return cases;
}

struct FilterCase {
  const char* name;
  std::vector<std::int32_t> codes;
  Names expected;
};

inline void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

inline const std::vector<FilterCase>& FilterCases() {
  static const std::vector<FilterCase> cases = {

      FilterCase{"EveryPollDispatches", {0x05, 0x05, 0x05}, {"Live", "Live", "Live"}},
      FilterCase{"NoKeyValuesAndUnmappedGiveNothing", {0xFF, -18, 0x0D}, {}},
      FilterCase{"NamesAsTheHostSpellsThem", {0x1A, 0x0A, 0x0E, 0x07}, {"Last channel", "Power Off", "Play", "Play"}},
      FilterCase{"NoRepeatHandling", {0x09, 0x10000, 0x09}, {"VOL+", "VOL+"}}};
  return cases;
}

}  // namespace remote_cases
