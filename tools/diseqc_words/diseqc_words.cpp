// The decoder: a DiSEqC message's framing, address, command and data in words, with the composer's
// name for the same bytes. A message it cannot read whole (another address or command, data of
// another length or form) is kNotKnown, never a guess.
#include <cstdio>
#include <optional>

#include "tools/diseqc_words/diseqc_bus.h"
#include "tools/diseqc_words/diseqc_meaning.h"
#include "tools/diseqc_words/diseqc_words.h"
#include "tools/diseqc_words/single_cable.h"

namespace tools {
namespace diseqc {

// The angle must not be negative, as the remainder would carry a sign too; AngleMeaning keeps the
// side apart. 307 sixteenths are 19 degrees and 3 left over, 3 * 625 = 1875, so "19.1875". The
// padding to four digits makes one sixteenth "0.0625" and not "0.625".
std::string AngleText(int sixteenths) {
  // A sixteenth is 0.0625: four decimals show every angle exactly, trailing zeros dropped.
  constexpr int kTenThousandthsPerSixteenth = 625;
  char text[32];
  std::snprintf(text, sizeof(text), "%d.%04d", sixteenths / kAngleStepsPerDegree,
                sixteenths % kAngleStepsPerDegree * kTenThousandthsPerSixteenth);
  std::string angle = text;
  // The point stops the trimming, so zeros of the whole part stay: "20.0000" becomes "20." and
  // then "20".
  angle.erase(angle.find_last_not_of('0') + 1);
  if (angle.back() == '.') angle.pop_back();
  return angle;
}

// The first note opens the bracket and later ones follow a semicolon, as in "halt (repeat; reply
// wanted)"; without notes there is no bracket.
std::string WordsWithNotes(const Meaning& meaning) {
  std::string words = meaning.words;
  for (std::size_t i = 0; i < meaning.notes.size(); ++i) words += (i == 0 ? " (" : "; ") + meaning.notes[i];
  if (!meaning.notes.empty()) words += ")";
  return words;
}

// The reverse of SwitchBits: 7 gives LNB 2, horizontal, high band, with the name "2 horizontal
// high". The LNB is not masked, so everything above the two low bits counts towards it and the
// caller must pass switch bits alone.
SwitchSetting SwitchSettingOf(int bits) {
  const std::string lnb = std::to_string((bits >> kCommittedLnbShift) + 1);
  const bool horizontal = (bits & kCommittedHorizontal) != 0;
  const bool high = (bits & kCommittedHighBand) != 0;
  return SwitchSetting{
      "LNB " + lnb + (horizontal ? ", horizontal" : ", vertical") + (high ? ", high band" : ", low band"),
      lnb + (horizontal ? " horizontal" : " vertical") + (high ? " high" : " low")};
}

}  // namespace diseqc

namespace {

using namespace diseqc;

const AddressRow* FindAddress(std::uint8_t address) {
  for (const AddressRow& row : kAddresses) {
    if (row.address == address) return &row;
  }
  return nullptr;
}

// Null is not yet a failure for DecodeDiSEqC, which then tries the single-cable commands.
const CommandRow* FindCommand(std::uint8_t command) {
  for (const CommandRow& row : kCommands) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

std::optional<Meaning> SwitchMeaning(const CommandRow& row, std::uint8_t data) {
  // A byte below the base would give negative bits, so the message is left unknown.
  if (data < kSwitchDataBase) return std::nullopt;
  const int bits = data - kSwitchDataBase;
  if (row.data == Data::Uncommitted) {
    // Inputs count from 1 in words and from 0 in the byte, so the base value itself is input 1.
    const std::string input = std::to_string(bits + 1);
    return Meaning{std::string(row.words) + ": input " + input, std::string(row.name) + " " + input, {}};
  }
  const SwitchSetting setting = SwitchSettingOf(bits);
  return Meaning{std::string(row.words) + ": " + setting.words, std::string(row.name) + " " + setting.name, {}};
}

Meaning DriveMeaning(const CommandRow& row, std::uint8_t data) {
  const std::string words = row.words;
  const std::string name = row.name;
  // Tested first, so that this value is not reported as a time or a count of steps.
  if (data == kDriveWithoutEnd) return Meaning{words + " without end", name + " without end", {}};
  if (data <= kDriveLongestSeconds) {
    const std::string seconds = std::to_string(data);
    return Meaning{words + " for " + seconds + " s", name + " " + seconds + " s", {}};
  }
  // Steps count down from kDriveStepsFrom, so a larger byte means fewer steps.
  const int steps = kDriveStepsFrom - data;
  const std::string count = std::to_string(steps);
  const char* unit = steps == 1 ? " step" : " steps";
  return Meaning{words + " " + count + unit, name + " " + count + unit, {}};
}

std::optional<Meaning> AngleMeaning(const CommandRow& row, const std::uint8_t* data) {
  const int side = data[0] >> 4;
  if (side != kAngleEast && side != kAngleWest) return std::nullopt;
  const int sixteenths = (data[0] & 0x0F) << 8 | data[1];
  const bool east = side == kAngleEast;
  const std::string angle = AngleText(sixteenths);
  Meaning meaning{std::string(row.words) + " " + angle + (east ? " degrees east" : " degrees west"),
                  std::string(row.name) + " " + angle + (east ? "E" : "W"),
                  {}};
  // An angle beyond the range is still decoded and named; only the words gain a note. The limit
  // itself gets none.
  if (sixteenths > kMotorRangeDegrees * kAngleStepsPerDegree) meaning.notes.emplace_back("past the motor's range");
  return meaning;
}

// Here length counts the data after the header only. Each form checks it before reading data, so a
// message with bytes too few or too many is unknown.
std::optional<Meaning> CommandMeaning(const CommandRow& row, const std::uint8_t* data, std::size_t length) {
  switch (row.data) {
    case Data::None:
      if (length != 0) return std::nullopt;
      return Meaning{row.words, row.name, {}};
    case Data::Committed:
    case Data::Uncommitted:
      if (length != 1) return std::nullopt;
      return SwitchMeaning(row, data[0]);
    case Data::Drive:
      if (length != 1) return std::nullopt;
      return DriveMeaning(row, data[0]);
    case Data::Position: {
      if (length != 1) return std::nullopt;
      const std::string position = std::to_string(data[0]);
      // Only the words differ for position 0; the name keeps its number like the other positions.
      if (row.command == kCommandGotoPosition && data[0] == 0) {
        return Meaning{"go to the reference position", std::string(row.name) + " 0", {}};
      }
      return Meaning{std::string(row.words) + " " + position, std::string(row.name) + " " + position, {}};
    }
    case Data::Angle:
      if (length != 2) return std::nullopt;
      return AngleMeaning(row, data);
  }
  return std::nullopt;
}

// The data is repeated in hex without being interpreted, so a reply of any length the decoder
// accepts is known, even a lone framing byte.
DiSEqCWords Reply(const ReplyRow& row, const std::uint8_t* data, std::size_t length) {
  DiSEqCWords reply;
  reply.known = true;
  reply.words = std::string("reply: ") + row.words;
  reply.name = std::string("reply ") + row.name;
  if (length > 0) {
    reply.words += ", data " + HexBytes(data, length);
    reply.name += " data " + HexBytes(data, length);
  }
  return reply;
}

}  // namespace

std::string HexBytes(const std::uint8_t* bytes, std::size_t length) {
  std::string text;
  // Room for the space, two digits and the terminating zero.
  char digits[4];
  for (std::size_t i = 0; i < length; ++i) {
    std::snprintf(digits, sizeof(digits), i == 0 ? "%02X" : " %02X", bytes[i]);
    text += digits;
  }
  return text;
}

// Tells the kinds of message apart by their first byte, and the order matters. Replies come first
// because they may be shorter than a command's header, then the unframed second generation, whose
// first byte the framing check would reject. What is left must be a framed command to a known
// address.
DiSEqCWords DecodeDiSEqC(const std::uint8_t* bytes, std::size_t length) {
  DiSEqCWords unknown;
  unknown.words = kNotKnown;
  if (bytes == nullptr || length == 0 || length > kLongestMessage) return unknown;
  const std::uint8_t framing = bytes[0];
  for (const ReplyRow& row : kReplies) {
    if (row.framing == framing) return Reply(row, bytes + 1, length - 1);
  }
  if (IsSingleCableIICommand(framing)) {
    const std::optional<Meaning> meaning = SingleCableIIMeaning(bytes, length);
    if (!meaning) return unknown;
    // Not framed: a repetition is the same bytes again, which the message cannot tell.
    return DiSEqCWords{true, false, WordsWithNotes(*meaning), meaning->name};
  }
  if (framing < kFramingCommand || framing > kFramingLastCommand || length < kHeaderLength) return unknown;
  const AddressRow* address = FindAddress(bytes[1]);
  if (address == nullptr) return unknown;
  const std::uint8_t* data = bytes + kHeaderLength;
  const std::size_t dataLength = length - kHeaderLength;
  std::optional<Meaning> meaning;
  std::uint8_t commandAddress = 0;
  if (const CommandRow* command = FindCommand(bytes[2])) {
    meaning = CommandMeaning(*command, data, dataLength);
    // The address the composer would use by default; the comparison below needs it to decide
    // whether the name must spell the address out.
    commandAddress = command->address;
  } else if (IsSingleCableAddress(address->address)) {
    meaning = SingleCableMeaning(bytes[2], data, dataLength);
    commandAddress = kAddressAnySwitch;
  }
  if (!meaning) return unknown;

  DiSEqCWords decoded;
  decoded.known = true;
  decoded.repeat = (framing & kFramingRepeatBit) != 0;
  decoded.name = meaning->name;
  // A first-generation tuning message sent to 11 instead of 10 gets " address 11" in its name,
  // which TakeOptions can read back.
  if (address->address != commandAddress) {
    meaning->notes.push_back(std::string("to ") + address->words);
    decoded.name += " address " + HexBytes(&address->address, 1);
  }
  // Any framing but the default goes into the name, so E3 adds " framing E3" while the words say
  // "repeat; reply wanted".
  if (framing != kFramingCommand) decoded.name += " framing " + HexBytes(&framing, 1);
  if (decoded.repeat) meaning->notes.emplace_back("repeat");
  if ((framing & kFramingReplyBit) != 0) meaning->notes.emplace_back("reply wanted");
  // Built last, once the notes on address, repetition and reply are in.
  decoded.words = WordsWithNotes(*meaning);
  return decoded;
}

}  // namespace tools
