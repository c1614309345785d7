// The composer of the switch and positioner commands: a named command into its DiSEqC bytes, or a
// sentence saying why not (an unknown name, an argument out of range, a satellite out of sight), so
// that a tool can refuse before sending; and ParseDiSEqC, which takes hex bytes as they stand.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "tools/command_line/exit_codes.h"
#include "tools/diseqc_words/diseqc_bus.h"
#include "tools/diseqc_words/diseqc_name_parser.h"
#include "tools/diseqc_words/diseqc_words.h"
#include "tools/diseqc_words/single_cable.h"
#include "tools/diseqc_words/usals.h"

namespace tools {
namespace {

using namespace diseqc;

// The two data bytes of "go to angle" for degrees east (negative: west), within the motor's range.
void AppendAngle(std::vector<std::uint8_t>& bytes, double degreesEast) {
  // Rounds to the nearest sixteenth: 21.1 degrees is 337.6 sixteenths, so 338, or 0x152, and the
  // bytes for east are E1 52.
  const long sixteenths = std::lround(std::fabs(degreesEast) * kAngleStepsPerDegree);
  // A small westward angle that rounds to zero is written as east, so zero has one encoding, E0
  // 00.
  const std::uint8_t side = degreesEast < 0 && sixteenths != 0 ? kAngleWest : kAngleEast;
  // At the 90 degree limit the value is 1440, or 0x5A0, so its top part fits the low nibble. From
  // 4096 sixteenths on it would run into the side's nibble.
  bytes.push_back(static_cast<std::uint8_t>(side << 4 | (sixteenths >> 8)));
  bytes.push_back(static_cast<std::uint8_t>(sixteenths & 0xFF));
}

// ---- Names to rows ------------------------------------------------------------------------------

// Other ways to say a row's name.
struct Alias {
  const char* alias;
  const char* name;
};
// Each name on the right must be a row's name in kCommands, since FindRow looks it up through
// RowNamed. An alias longer than the row's own name matters too: without "recalculate positions"
// the second word would be left over as an argument and refused.
constexpr Alias kAliases[] = {
    {"set low", "set low band"},
    {"set high", "set high band"},
    {"set right", "set vertical"},
    {"set left", "set horizontal"},
    {"set east limit", "east limit"},
    {"set west limit", "west limit"},
    {"go to", "goto"},
    {"drive east", "east"},
    {"drive west", "west"},
    {"recalculate positions", "recalculate"},
};

// Compares the whole name, unlike FindRow, which matches the beginning of the tokens. The pointer
// is into the constant table, so it stays valid; it is null when no row has the name.
const CommandRow* RowNamed(const std::string& name) {
  for (const CommandRow& row : kCommands) {
    if (Lower(row.name) == Lower(name)) return &row;
  }
  return nullptr;
}

// The row the tokens begin with (the longest name that fits) and how many tokens its name takes.
std::pair<const CommandRow*, std::size_t> FindRow(const Tokens& tokens) {
  std::pair<const CommandRow*, std::size_t> found{nullptr, 0};
  for (const CommandRow& row : kCommands) {
    const std::size_t taken = Matches(tokens, row.name);
    // Only a longer match replaces the one found, so on equal length the earlier row stays and a
    // table name wins over an alias. "set low band" takes three tokens from its row, and the alias
    // "set low" with two cannot displace it.
    if (taken > found.second) found = {&row, taken};
  }
  for (const Alias& alias : kAliases) {
    const std::size_t taken = Matches(tokens, alias.alias);
    if (taken > found.second) found = {RowNamed(alias.name), taken};
  }
  return found;
}

// ---- Data ---------------------------------------------------------------------------------------

std::uint8_t CommittedData(const Tokens& args) {
  // LNB 2, horizontal, high band gives 4 + 2 + 1 = 7, and the byte F7.
  const int bits = SwitchBits(args, kLnbCount, "a committed switch has LNB 1 to " + std::to_string(kLnbCount),
                              "a committed switch is \"switch LNB POLARISATION BAND\", for example \"switch 2 "
                              "horizontal high\"");
  return static_cast<std::uint8_t>(kSwitchDataBase + bits);
}

// The direction serves only the refusal's wording: east and west encode their data alike, and the
// command byte tells them apart.
std::uint8_t DriveData(const Tokens& args, const std::string& direction) {
  if (args.empty() || (args.size() == 2 && Is(args[0], "without") && Is(args[1], "end"))) return kDriveWithoutEnd;
  if (args.size() == 2 && IsAny(args[1], {"steps", "step"})) {
    const long steps = Number(args[0], "the steps");
    // The lower bound matters: 0 steps would give 256, which the cast cuts to 00, a drive without
    // end.
    if (steps < 1 || steps > kDriveMostSteps) {
      Refuse(args[0] + " steps are out of range: a drive takes 1 to " + std::to_string(kDriveMostSteps) + " steps");
    }
    // Counts down from 256: 1 step is FF, 10 steps are F6, 128 steps are 80. Steps thus stay in 80
    // to FF, clear of the seconds in 01 to 7F.
    return static_cast<std::uint8_t>(kDriveStepsFrom - steps);
  }
  if (args.size() == 2 && IsAny(args[1], {"s", "sec", "second", "seconds"})) {
    const long seconds = Number(args[0], "the seconds");
    // Zero is refused here too, since the byte 00 means without end rather than no time at all.
    if (seconds < 1 || seconds > kDriveLongestSeconds) {
      Refuse(args[0] + " s is out of range: a timed drive lasts 1 to " + std::to_string(kDriveLongestSeconds) + " s");
    }
    return static_cast<std::uint8_t>(seconds);
  }
  Refuse("a drive is " + Quoted(direction) + " (without end), " + Quoted(direction + " N steps") + " or " +
         Quoted(direction + " N s"));
}

// The row's data kind decides how many arguments are allowed and how they become bytes. The args
// are the tokens left after the command's name, and a wrong count or value ends in a refusal, so
// no partial message reaches the caller.
void AppendData(std::vector<std::uint8_t>& bytes, const CommandRow& row, const Tokens& args) {
  const std::string name = row.name;
  auto exactly = [&](std::size_t count, const std::string& form) {
    if (args.size() != count) Refuse(Quoted(name) + " takes " + form);
  };
  switch (row.data) {
    case Data::None:
      exactly(0, "nothing more");
      return;
    case Data::Committed:
      bytes.push_back(CommittedData(args));
      return;
    case Data::Uncommitted: {
      const std::string inputs = "1 to " + std::to_string(kUncommittedInputs);
      // The count is checked before args[0] is read, here and in the cases below.
      exactly(1, "the input, " + inputs);
      const long input =
          NumberIn(args[0], "input", 1, kUncommittedInputs, "an uncommitted switch has inputs " + inputs);
      // Inputs count from 1 and the data from 0: input 7 is F6, input 16 is FF.
      bytes.push_back(static_cast<std::uint8_t>(kSwitchDataBase + input - 1));
      return;
    }
    case Data::Drive:
      bytes.push_back(DriveData(args, name));
      return;
    case Data::Position: {
      const std::string positions = "0 to " + std::to_string(kLastPosition);
      exactly(1, "a position, " + positions);
      bytes.push_back(
          static_cast<std::uint8_t>(NumberIn(args[0], "position", 0, kLastPosition, "positions are " + positions)));
      return;
    }
    case Data::Angle: {
      exactly(1, "an angle such as 21.1E or 5.5W");
      const double degrees = Coordinate(args[0], "angle", 'E', 'W');
      // Tested before rounding, so exactly 90 passes, while 90.01 is refused although it would
      // round to the same sixteenths.
      if (std::fabs(degrees) > kMotorRangeDegrees) {
        Refuse("angle " + args[0] + " is past the motor's range: at most " + std::to_string(kMotorRangeDegrees) +
               " degrees east or west of the reference");
      }
      AppendAngle(bytes, degrees);
      return;
    }
  }
}

// "usals SAT at LAT LON": the angle a USALS motor at the site turns to for the satellite, and the
// note a southern site gets, since the motor's direction is then the other one than the sky's.
double UsalsDegrees(const Tokens& tokens, std::string& note) {
  // The five tokens include "usals" itself, which Compose has already matched; the indexes below
  // depend on this count.
  if (tokens.size() != 5 || !Is(tokens[2], "at")) {
    Refuse("a USALS command is \"usals SATELLITE at LATITUDE LONGITUDE\", for example \"usals 19.2E at 52.0N 0.0E\"");
  }
  const double satellite = Coordinate(tokens[1], "satellite longitude", 'E', 'W', 180);
  const double latitude = Coordinate(tokens[3], "latitude", 'N', 'S', 90);
  const double longitude = Coordinate(tokens[4], "longitude", 'E', 'W', 180);
  const std::optional<double> angle = UsalsMotorAngle(satellite, latitude, longitude);
  if (!angle) Refuse("satellite " + tokens[1] + " is out of sight from " + tokens[3] + " " + tokens[4]);
  if (UsalsSiteIsSouthern(latitude)) note = kSouthernUsalsNote;
  return *angle;
}

// A reply has no address or command byte: it is the framing byte, then any data. tokens[0] is the
// word "reply", which the caller has checked.
std::vector<std::uint8_t> ComposeReply(const Tokens& tokens) {
  for (const ReplyRow& row : kReplies) {
    const Tokens words = Split(row.name);
    Tokens rest(tokens.begin() + 1, tokens.end());
    // The whole name must match, since "not supported" and "not recognised" share their first
    // word.
    if (Matches(rest, row.name) != words.size()) continue;
    std::vector<std::uint8_t> bytes = {row.framing};
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(words.size()));
    if (rest.empty()) return bytes;
    if (!Is(rest[0], "data") || rest.size() == 1) Refuse("a reply's data is \"data XX ...\", in hex");
    for (std::size_t i = 1; i < rest.size(); ++i) {
      const std::optional<std::uint8_t> byte = HexByte(rest[i]);
      if (!byte) Refuse("expected a hex byte of the reply's data, found " + Quoted(rest[i]));
      bytes.push_back(*byte);
    }
    // The framing byte counts towards the limit, hence one less for the data in the message.
    if (bytes.size() > kLongestMessage) {
      Refuse("a reply has at most " + std::to_string(kLongestMessage - 1) + " bytes of data");
    }
    return bytes;
  }
  Refuse("a reply is \"reply ok\", \"reply not supported\", \"reply parity error\" or \"reply not recognised\"");
}

ComposedDiSEqC Compose(const std::string& name) {
  Tokens tokens = Split(name);
  if (tokens.empty()) Refuse("no DiSEqC command given");
  if (Is(tokens[0], "reply")) return {ComposeReply(tokens), ""};
  const Options options = TakeOptions(tokens);
  if (!tokens.empty() && Is(tokens[0], "unicable")) return {ComposeSingleCable(tokens, options), ""};
  if (options.pin) Refuse("only a single-cable command takes a PIN");
  std::vector<std::uint8_t> bytes = {options.framing.value_or(kFramingCommand), 0, 0};
  if (!tokens.empty() && Is(tokens[0], "usals")) {
    bytes[1] = options.address.value_or(kAddressPolarPositioner);
    bytes[2] = RowNamed("angle")->command;
    std::string note;
    AppendAngle(bytes, UsalsDegrees(tokens, note));
    return {bytes, note};
  }
  const auto [row, taken] = FindRow(tokens);
  if (row == nullptr) Refuse("unknown DiSEqC command " + Quoted(name));
  bytes[1] = options.address.value_or(row->address);
  bytes[2] = row->command;
  AppendData(bytes, *row, Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(taken), tokens.end()));
  return {bytes, ""};
}

}  // namespace

Result<ComposedDiSEqC> ComposeDiSEqC(const std::string& name) {
  try {
    return Compose(name);
  } catch (const Refusal& refusal) {
    return ToolError(kExitBadInput, refusal.what());
  }
}

Result<ComposedDiSEqC> ParseDiSEqC(const std::string& text) {
  // Hex bytes apart by spaces, commas or tabs, each of one or two digits with or without 0x, or a run
  // of pairs ("E01038F0"). Text whose first word has a digit or is all hex digits is meant as hex;
  // no command's name begins so.
  Tokens tokens;
  std::string token;
  for (char c : text + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  auto digits = [](const std::string& word) {
    return word.size() > 2 && Is(word.substr(0, 2), "0x") ? word.substr(2) : word;
  };
  auto allHex = [](const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(),
                                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  };
  const bool hex =
      !tokens.empty() && (allHex(digits(tokens[0])) || std::any_of(tokens[0].begin(), tokens[0].end(), [](char c) {
                            return std::isdigit(static_cast<unsigned char>(c)) != 0;
                          }));
  if (!hex) return ComposeDiSEqC(text);
  ComposedDiSEqC composed;
  for (const std::string& word : tokens) {
    const std::string pairs = digits(word);
    if (!allHex(pairs) || (pairs.size() > 2 && pairs.size() % 2 != 0)) {
      return ToolError(kExitBadInput, Quoted(word) + " is not a hexadecimal byte");
    }
    const std::size_t step = pairs.size() > 2 ? 2 : pairs.size();
    for (std::size_t i = 0; i < pairs.size(); i += step) {
      composed.bytes.push_back(static_cast<std::uint8_t>(std::stoul(pairs.substr(i, step), nullptr, 16)));
    }
  }
  if (composed.bytes.size() > kLongestMessage) {
    return ToolError(kExitBadInput, "a DiSEqC command has 1 to " + std::to_string(kLongestMessage) + " bytes, found " +
                                        std::to_string(composed.bytes.size()));
  }
  return composed;
}

}  // namespace tools
