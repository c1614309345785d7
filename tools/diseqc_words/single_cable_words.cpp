// The decoder's part for single-cable messages: channel changes, power off, test signals and queries
// of both generations in words, the PIN shown. A message of another length, a user band's bits that
// are not one of these forms, or a power off with a switch setting is none of them: kNotKnown.
#include <string>

#include "tools/diseqc_words/single_cable.h"

namespace tools::diseqc {
namespace {

// The user band in D1's top bits (numbered from 1), and the bits below them.
int UserBandOf(std::uint8_t d1, int shift) { return (d1 >> shift) + 1; }
int BitsBelow(std::uint8_t d1, int shift) { return d1 & ((1 << shift) - 1); }

// ", PIN 7" in the words and " pin 7" in the name, when the form has one.
void AddPin(Meaning& meaning, const std::uint8_t* pin) {
  if (pin == nullptr) return;
  meaning.words += ", PIN " + std::to_string(*pin);
  meaning.name += " pin " + std::to_string(*pin);
}

std::optional<Meaning> ChannelChange(const std::uint8_t* data, const std::uint8_t* pin) {
  const std::string band = std::to_string(UserBandOf(data[0], kSingleCableUserBandShift));
  const int bank = data[0] >> kSingleCableBankShift & kSingleCableBankMask;
  const int word = BitsBelow(data[0], kSingleCableBankShift) << 8 | data[1];
  Meaning meaning;
  if (word == 0) {
    // The power off holds no switch setting: one with a bank is neither form.
    if (bank != 0) return std::nullopt;
    meaning = {"unicable power off: user band " + band, "unicable " + band + " off", {}};
  } else {
    const SwitchSetting setting = SwitchSettingOf(bank);
    meaning = {
        "unicable channel change: user band " + band + ", " + setting.words + ", tuning word " + std::to_string(word),
        "unicable " + band + " word " + std::to_string(word) + " switch " + setting.name,
        // The message holds the sum only: the IF is this less the user band's frequency.
        {"IF + user band frequency = " + std::to_string(kSingleCableStepMHz * (word + kSingleCableWordOffset)) +
         " MHz"}};
  }
  AddPin(meaning, pin);
  return meaning;
}

std::optional<Meaning> Query(const std::uint8_t* data, const std::uint8_t* pin) {
  Meaning meaning;
  const std::string band = std::to_string(UserBandOf(data[0], kSingleCableUserBandShift));
  const std::string number = std::to_string(data[1]);
  switch (BitsBelow(data[0], kSingleCableUserBandShift)) {
    case 0:
      if (data[0] != 0 || data[1] != 0) return std::nullopt;
      meaning = {"unicable test signals: every user band sends its test signal", "unicable signals on", {}};
      break;
    case kSingleCableAskConfiguration:
      meaning = {"unicable query: user band " + band + ", configuration " + number,
                 "unicable " + band + " config " + number,
                 {}};
      break;
    case kSingleCableAskOscillator:
      meaning = {"unicable query: user band " + band + ", local oscillator " + number,
                 "unicable " + band + " oscillator " + number,
                 {}};
      break;
    default:
      return std::nullopt;
  }
  AddPin(meaning, pin);
  return meaning;
}

std::optional<Meaning> ChannelChangeII(const std::uint8_t* data, const std::uint8_t* pin) {
  const std::string band = std::to_string(UserBandOf(data[0], kSingleCableIIUserBandShift));
  const int word = BitsBelow(data[0], kSingleCableIIUserBandShift) << 8 | data[1];
  Meaning meaning;
  if (word == 0) {
    if (data[2] != 0) return std::nullopt;
    meaning = {"unicable II power off: user band " + band, "unicable II " + band + " off", {}};
  } else {
    const SwitchSetting setting = SwitchSettingOf(data[2]);
    const int frequency = word + kSingleCableIIWordOffset;
    meaning = {"unicable II channel change: user band " + band + ", IF " + std::to_string(frequency) + " MHz, " +
                   setting.words,
               "unicable II " + band + " tune " + std::to_string(frequency) + " switch " + setting.name,
               {}};
    if (frequency < kLowestIfMHz || frequency > kHighestIfMHz) {
      meaning.notes.push_back("IF outside " + std::to_string(kLowestIfMHz) + " to " + std::to_string(kHighestIfMHz) +
                              " MHz");
    }
  }
  AddPin(meaning, pin);
  return meaning;
}

// The words of a query the tools only read: no name composes it.
Meaning ReadOnly(const std::string& words) { return Meaning{"unicable II query: " + words, "", {}}; }

}  // namespace

std::optional<Meaning> SingleCableMeaning(std::uint8_t command, const std::uint8_t* data, std::size_t length) {
  const bool withPin =
      command == kSingleCableChannelChange + kSingleCableWithPin || command == kSingleCableQuery + kSingleCableWithPin;
  const std::uint8_t plain = withPin ? command - kSingleCableWithPin : command;
  if (plain != kSingleCableChannelChange && plain != kSingleCableQuery) return std::nullopt;
  if (length != kSingleCableData + (withPin ? 1 : 0)) return std::nullopt;
  const std::uint8_t* pin = withPin ? data + kSingleCableData : nullptr;
  return plain == kSingleCableChannelChange ? ChannelChange(data, pin) : Query(data, pin);
}

std::optional<Meaning> SingleCableIIMeaning(const std::uint8_t* bytes, std::size_t length) {
  const std::uint8_t command = bytes[0];
  const std::uint8_t* data = bytes + 1;
  const std::size_t dataLength = length - 1;
  if (command == kSingleCableIIChannelChange || command == kSingleCableIIChannelChangeWithPin) {
    const bool withPin = command == kSingleCableIIChannelChangeWithPin;
    if (dataLength != kSingleCableIIData + (withPin ? 1 : 0)) return std::nullopt;
    return ChannelChangeII(data, withPin ? data + kSingleCableIIData : nullptr);
  }
  if (command == kSingleCableIIBandFrequency || command == kSingleCableIIBandSwitch) {
    // D1 names a user band and holds no tuning word.
    if (dataLength != 1 || BitsBelow(data[0], kSingleCableIIUserBandShift) != 0) return std::nullopt;
    const std::string band = std::to_string(UserBandOf(data[0], kSingleCableIIUserBandShift));
    return ReadOnly(command == kSingleCableIIBandFrequency ? "the frequency of user band " + band
                                                           : "the switch settings of user band " + band);
  }
  if (dataLength != 0) return std::nullopt;
  switch (command) {
    case kSingleCableIIBandsThere:
      return ReadOnly("which user bands there are");
    case kSingleCableIIBandsWithPin:
      return ReadOnly("which user bands have a PIN");
    case kSingleCableIIBandsInUse:
      return ReadOnly("which user bands are in use");
    default:
      return std::nullopt;
  }
}

}  // namespace tools::diseqc
