// The composer: a named command into its DiSEqC bytes, or a sentence saying why not (an unknown name,
// an argument out of range, a satellite out of sight), so that a tool can refuse before sending.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "tools/common/diseqc_bus.h"
#include "tools/common/diseqc_words.h"
#include "tools/common/usals.h"

namespace tools {
namespace {

using namespace diseqc;
using Tokens = std::vector<std::string>;

// Turns typed text into message bytes through helpers that either return a value or throw, so no
// half-built message comes out of a bad command. ParseDiSEqC takes the text first and reads hex
// itself; anything else goes to ComposeDiSEqC, whose Compose splits it into tokens, takes the
// options off the end, finds the table row the rest begins with and appends that row's data.
// Wherever a token does not fit, Refuse throws a Refusal holding the finished sentence.
// ComposeDiSEqC catches it and hands the sentence back as the error, so callers see a result, not
// this exception.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// DriveData and ComposeReply, and code after a failed check may rely on the check having passed.
[[noreturn]] void Refuse(const std::string& sentence) { throw Refusal(sentence); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Runs of white space give no empty tokens, so callers can index and count words directly; blank
// text gives an empty list.
Tokens Split(const std::string& text) {
  Tokens tokens;
  std::string token;
  // The added space ends the last word, which would otherwise never be pushed.
  for (char c : text + " ") {
    // The cast matters for bytes above 127: a negative char is not a valid argument to the
    // character functions.
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  return tokens;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Lowers the token but not `word`, so `word` must be written in lower case or it can never match.
bool Is(const std::string& token, const char* word) { return Lower(token) == word; }

bool IsAny(const std::string& token, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (Is(token, word)) return true;
  }
  return false;
}

// Reads exactly one byte: "E0", "0xE0" and "0x5" (as 05) pass, while a bare "5", "0x" or "0x123"
// gives nothing. ParseDiSEqC has its own looser rule and does not use this.
std::optional<std::uint8_t> HexByte(const std::string& token) {
  std::string digits = token;
  // The length test leaves a bare "0x" whole; it then fails below because x is not a hex digit.
  if (digits.size() > 2 && Is(digits.substr(0, 2), "0x")) {
    digits = digits.substr(2);
    if (digits.size() == 1) digits = "0" + digits;
  }
  if (digits.size() != 2 || std::isxdigit(static_cast<unsigned char>(digits[0])) == 0 ||
      std::isxdigit(static_cast<unsigned char>(digits[1])) == 0) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16));
}

// A whole number; one too long to read counts as out of any range, and the sentence quotes the token.
long Number(const std::string& token, const std::string& what) {
  // Nine digits, at most 999999999, fit a 32-bit long. A longer token might make std::stol throw
  // std::out_of_range, which ComposeDiSEqC does not catch.
  constexpr std::size_t kLongestNumber = 9;
  // Signs are refused here as well, so "-1" is reported as not a number and -1 stays free to mean
  // "too long".
  if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos) {
    Refuse("expected a number for " + what + ", found " + Quoted(token));
  }
  return token.size() > kLongestNumber ? -1 : std::stol(token);
}

// `low` must be 0 or more, or the -1 that Number gives for an overlong token could pass as a
// value. `range` is the end of the sentence, not something checked.
long NumberIn(const std::string& token, const std::string& what, long low, long high, const std::string& range) {
  const long number = Number(token, what);
  if (number < low || number > high) Refuse(what + " " + token + " is out of range: " + range);
  return number;
}

// A decimal such as "19.2", read by hand so that no locale changes the decimal point.
std::optional<double> Decimal(const std::string& text) {
  constexpr std::size_t kLongestDecimal = 12;
  // A lone point has no digits and is refused, but "5." and ".5" are read as 5 and 0.5.
  if (text.empty() || text.size() > kLongestDecimal || text == ".") return std::nullopt;
  double value = 0;
  double scale = 0;  // 0 before the point, then the weight of the next digit
  for (char c : text) {
    // A second point finds the scale already set, falls through to the digit test and makes the
    // whole text invalid.
    if (c == '.' && scale == 0) {
      scale = 0.1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      if (scale == 0) {
        // For "19.2" the value goes 1, 19, and after the point 19 + 2 * 0.1.
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// "19.2E", "52.0N": degrees with the letter of their side; the side of `positive` gives a positive value.
double Coordinate(const std::string& token, const char* what, char positive, char negative) {
  const std::string example = std::string(positive == 'N' ? "52.0" : "19.2") + positive;
  // An empty token gets a side that matches neither letter, so it is refused below instead of
  // reading its missing last character.
  const char side = token.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(token.back())));
  // The number is what stands before the letter. It takes no sign, so "-5E" is refused and west or
  // south can be said by the letter alone.
  const std::optional<double> degrees = Decimal(token.substr(0, token.empty() ? 0 : token.size() - 1));
  if ((side != positive && side != negative) || !degrees) {
    const bool vowel = std::string("aeiou").find(what[0]) != std::string::npos;
    Refuse(std::string(vowel ? "expected an " : "expected a ") + what + " such as " + example + ", found " +
           Quoted(token));
  }
  return side == positive ? *degrees : -*degrees;
}

// A latitude or longitude: at most `limit` degrees either side.
double Coordinate(const std::string& token, const char* what, char positive, char negative, int limit) {
  const double degrees = Coordinate(token, what, positive, negative);
  // The sign already holds the side, so the magnitude is compared; exactly `limit` degrees is
  // still accepted.
  if (std::fabs(degrees) > limit) {
    Refuse(std::string(what) + " " + token + " is out of range: at most " + std::to_string(limit) + " degrees " +
           positive + " or " + negative);
  }
  return degrees;
}

// The two data bytes of "go to angle" for degrees east (negative: west), within the motor's range.
void AppendAngle(std::vector<std::uint8_t>& bytes, double degreesEast) {
  // For 21.1 degrees, 21.1 * 16 = 337.6 rounds to 338, which is hex 152: the first byte's low half
  // gets 1 and the second byte is 52.
  const long sixteenths = std::lround(std::fabs(degreesEast) * kAngleStepsPerDegree);
  // A small western angle that rounds to nothing is sent as east, so zero has a single form: -0.03
  // degrees is 0.48 sixteenths, hence 0.
  const std::uint8_t side = degreesEast < 0 && sixteenths != 0 ? kAngleWest : kAngleEast;
  // The side takes the upper four bits, which leaves twelve for the angle; 90 degrees is 1440
  // sixteenths, hex 5A0, and fits.
  bytes.push_back(static_cast<std::uint8_t>(side << 4 | (sixteenths >> 8)));
  bytes.push_back(static_cast<std::uint8_t>(sixteenths & 0xFF));
}

// ---- Names to rows ------------------------------------------------------------------------------

// Other ways to say a row's name.
struct Alias {
  // What the user may type, compared word by word and without regard to case.
  const char* alias;
  // Has to be the name of a row in kCommands. Otherwise RowNamed gives null and Compose refuses
  // the alias as an unknown command.
  const char* name;
};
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

// How many leading tokens `words` matches, or 0.
std::size_t Matches(const Tokens& tokens, const char* words) {
  const Tokens parts = Split(words);
  if (parts.size() > tokens.size()) return 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (Lower(tokens[i]) != Lower(parts[i])) return 0;
  }
  return parts.size();
}

// Compares the full name, unlike Matches, which accepts a name followed by arguments. The result
// points into the table itself, so it is not to be freed.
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
    // The strict comparison keeps the earlier row on a tie. With "east limit", the row "east"
    // takes one token but "east limit" takes two and wins, so "limit" is not mistaken for a
    // drive's argument.
    if (taken > found.second) found = {&row, taken};
  }
  for (const Alias& alias : kAliases) {
    const std::size_t taken = Matches(tokens, alias.alias);
    // An alias has to beat the rows by length: in "set low band" the alias "set low" takes two
    // tokens, the row three, and the row stays. In "go to 3" the alias takes two and leaves "3" as
    // the argument.
    if (taken > found.second) found = {RowNamed(alias.name), taken};
  }
  return found;
}

// ---- Data ---------------------------------------------------------------------------------------

std::uint8_t CommittedData(const Tokens& args) {
  const char* form = "a committed switch is \"switch LNB POLARISATION BAND\", for example \"switch 2 horizontal high\"";
  // The count is settled before any argument is read. A fourth word is allowed if it is "band", as
  // in "switch 2 horizontal high band".
  if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && !Is(args[3], "band"))) Refuse(form);
  const long lnb =
      NumberIn(args[0], "LNB", 1, kLnbCount, "a committed switch has LNB 1 to " + std::to_string(kLnbCount));
  // LNBs are counted from 1 by the user and from 0 in the message. "2 horizontal high" sets bits
  // worth 7 in total, which gives the F7 shown in the help.
  int bits = static_cast<int>(lnb - 1) << kCommittedLnbShift;
  if (IsAny(args[1], {"horizontal", "h", "left"})) {
    // Vertical and low band are the clear bits, so those words are checked but add nothing.
    bits |= kCommittedHorizontal;
  } else if (!IsAny(args[1], {"vertical", "v", "right"})) {
    Refuse("unknown polarisation " + Quoted(args[1]) + ": vertical, horizontal, right or left");
  }
  if (Is(args[2], "high")) {
    bits |= kCommittedHighBand;
  } else if (!Is(args[2], "low")) {
    Refuse("unknown band " + Quoted(args[2]) + ": low or high");
  }
  return static_cast<std::uint8_t>(kSwitchDataBase + bits);
}

// Both directions share this coding, since east and west differ in the row's command byte;
// `direction` serves the refusal's wording alone. A number without a unit, as in "east 10", is
// refused because steps and seconds are coded differently.
std::uint8_t DriveData(const Tokens& args, const std::string& direction) {
  if (args.empty() || (args.size() == 2 && Is(args[0], "without") && Is(args[1], "end"))) return kDriveWithoutEnd;
  if (args.size() == 2 && IsAny(args[1], {"steps", "step"})) {
    const long steps = Number(args[0], "the steps");
    if (steps < 1 || steps > kDriveMostSteps) {
      Refuse(args[0] + " steps are out of range: a drive takes 1 to " + std::to_string(kDriveMostSteps) + " steps");
    }
    // Steps count down from kDriveStepsFrom, so a longer drive gives a smaller byte.
    return static_cast<std::uint8_t>(kDriveStepsFrom - steps);
  }
  if (args.size() == 2 && IsAny(args[1], {"s", "sec", "second", "seconds"})) {
    const long seconds = Number(args[0], "the seconds");
    // Zero is refused because a data byte of 00 is the drive without end, as the help shows for
    // "east".
    if (seconds < 1 || seconds > kDriveLongestSeconds) {
      Refuse(args[0] + " s is out of range: a timed drive lasts 1 to " + std::to_string(kDriveLongestSeconds) + " s");
    }
    // Seconds go into the byte as they are: "west 2 s" gives 02.
    return static_cast<std::uint8_t>(seconds);
  }
  Refuse("a drive is " + Quoted(direction) + " (without end), " + Quoted(direction + " N steps") + " or " +
         Quoted(direction + " N s"));
}

void AppendData(std::vector<std::uint8_t>& bytes, const CommandRow& row, const Tokens& args) {
  const std::string name = row.name;
  // Runs ahead of any use of args[0] in the cases below, which would otherwise read past an empty
  // list. DriveData and CommittedData check their own counts because they accept several forms.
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
      exactly(1, "the input, " + inputs);
      const long input =
          NumberIn(args[0], "input", 1, kUncommittedInputs, "an uncommitted switch has inputs " + inputs);
      // Inputs are counted from 1 by the user and from 0 in the message: input 7 adds 6 to the
      // base and gives the F6 shown in the help.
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
      // Checked here and not through the Coordinate overload with a limit, so that the sentence
      // can speak of the motor's range.
      if (std::fabs(degrees) > kMotorRangeDegrees) {
        Refuse("angle " + args[0] + " is past the motor's range: at most " + std::to_string(kMotorRangeDegrees) +
               " degrees east or west of the reference");
      }
      AppendAngle(bytes, degrees);
      return;
    }
  }
}

// "usals SAT at LAT LON": the angle a USALS motor at the site turns to for the satellite.
double UsalsDegrees(const Tokens& tokens) {
  // The options are already off the end, so exactly five tokens remain: "usals", the satellite,
  // "at", the latitude and the longitude.
  if (tokens.size() != 5 || !Is(tokens[2], "at")) {
    Refuse("a USALS command is \"usals SATELLITE at LATITUDE LONGITUDE\", for example \"usals 19.2E at 52.0N 0.0E\"");
  }
  const double satellite = Coordinate(tokens[1], "satellite longitude", 'E', 'W', 180);
  const double latitude = Coordinate(tokens[3], "latitude", 'N', 'S', 90);
  const double longitude = Coordinate(tokens[4], "longitude", 'E', 'W', 180);
  const std::optional<double> angle = UsalsMotorAngle(satellite, latitude, longitude);
  // No angle means the satellite cannot be seen from the site; the sentence repeats the user's own
  // tokens, not the parsed numbers.
  if (!angle) Refuse("satellite " + tokens[1] + " is out of sight from " + tokens[3] + " " + tokens[4]);
  return *angle;
}

// A reply is its framing byte and perhaps data, with no address or command byte. `tokens` must
// still begin with "reply", which is skipped before the row's words are compared.
std::vector<std::uint8_t> ComposeReply(const Tokens& tokens) {
  for (const ReplyRow& row : kReplies) {
    const Tokens words = Split(row.name);
    Tokens rest(tokens.begin() + 1, tokens.end());
    if (Matches(rest, row.name) != words.size()) continue;
    std::vector<std::uint8_t> bytes = {row.framing};
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(words.size()));
    if (rest.empty()) return bytes;
    // "data" without a byte after it is refused too, as is any other word after the reply's name,
    // "address" and "framing" included.
    if (!Is(rest[0], "data") || rest.size() == 1) Refuse("a reply's data is \"data XX ...\", in hex");
    for (std::size_t i = 1; i < rest.size(); ++i) {
      const std::optional<std::uint8_t> byte = HexByte(rest[i]);
      if (!byte) Refuse("expected a hex byte of the reply's data, found " + Quoted(rest[i]));
      bytes.push_back(*byte);
    }
    // The framing byte counts towards the length, which is why the sentence allows one byte less
    // for data.
    if (bytes.size() > kLongestMessage) {
      Refuse("a reply has at most " + std::to_string(kLongestMessage - 1) + " bytes of data");
    }
    return bytes;
  }
  Refuse("a reply is \"reply ok\", \"reply not supported\", \"reply parity error\" or \"reply not recognised\"");
}

// ---- Options ------------------------------------------------------------------------------------

struct Options {
  // Unset means the address of the command's own row, or the positioner's for "usals".
  std::optional<std::uint8_t> address;
  // Unset means kFramingCommand.
  std::optional<std::uint8_t> framing;
};

// Takes "address XX" and "framing XX" off the end of the tokens.
Options TakeOptions(Tokens& tokens) {
  Options options;
  // Works backwards two tokens at a time, so the options may come in either order. The tokens are
  // shortened in place, and what is left is the command and its arguments alone.
  while (tokens.size() >= 2 && IsAny(tokens[tokens.size() - 2], {"address", "framing"})) {
    const std::string key = Lower(tokens[tokens.size() - 2]);
    const std::optional<std::uint8_t> value = HexByte(tokens.back());
    if (!value) Refuse("expected a hex byte after " + Quoted(key) + ", found " + Quoted(tokens.back()));
    std::optional<std::uint8_t>& slot = key == "address" ? options.address : options.framing;
    // Without this the value written first would silently win, because the tokens are read from
    // the end.
    if (slot) Refuse(Quoted(key) + " is given twice");
    slot = value;
    tokens.resize(tokens.size() - 2);
  }
  if (options.address) {
    bool known = false;
    for (const AddressRow& row : kAddresses) known = known || row.address == *options.address;
    const std::string hex = HexBytes(&*options.address, 1);
    // Tested before the table lookup so that a maker's address gets its own sentence and the hint
    // to use hex, which ParseDiSEqC does not check against the address table.
    if (*options.address >= kFirstMakerAddress) {
      Refuse("address " + hex + " is a maker's own: this tool does not know its commands (give the bytes in hex)");
    }
    if (!known) Refuse("address " + hex + " is not an address this tool knows");
  }
  // A reply's framing, E4 to E7, is refused here; those bytes come from ComposeReply.
  if (options.framing && (*options.framing < kFramingCommand || *options.framing > kFramingLastCommand)) {
    Refuse("framing " + HexBytes(&*options.framing, 1) +
           " is not a command's: E0, E1 (a repetition), E2 or E3 (a reply wanted)");
  }
  return options;
}

std::vector<std::uint8_t> Compose(const std::string& name) {
  Tokens tokens = Split(name);
  if (tokens.empty()) Refuse("no DiSEqC command given");
  // Comes before the options are taken, because a reply has no address and its name already fixes
  // the framing.
  if (Is(tokens[0], "reply")) return ComposeReply(tokens);
  const Options options = TakeOptions(tokens);
  // The two zeros hold the places of address and command, filled in below once the command is
  // known; data is appended after them.
  std::vector<std::uint8_t> bytes = {options.framing.value_or(kFramingCommand), 0, 0};
  // Tokens may be empty by now if the text was nothing but options, such as "address 10"; FindRow
  // then finds no row and the text is refused as unknown.
  if (!tokens.empty() && Is(tokens[0], "usals")) {
    bytes[1] = options.address.value_or(kAddressPolarPositioner);
    // USALS has no command of its own in the message: the angle is worked out here and sent as an
    // ordinary "angle" command. The table must therefore keep a row of that name, since the
    // pointer is used without a test.
    bytes[2] = RowNamed("angle")->command;
    AppendAngle(bytes, UsalsDegrees(tokens));
    return bytes;
  }
  const auto [row, taken] = FindRow(tokens);
  if (row == nullptr) Refuse("unknown DiSEqC command " + Quoted(name));
  bytes[1] = options.address.value_or(row->address);
  bytes[2] = row->command;
  // Passes on the tokens after the name: for "goto 3" the name takes one and "3" is the argument.
  AppendData(bytes, *row, Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(taken), tokens.end()));
  return bytes;
}

}  // namespace

ComposedDiSEqC ComposeDiSEqC(const std::string& name) {
  ComposedDiSEqC composed;
  try {
    // Assigned when Compose returns and not before, so a refusal leaves the bytes untouched.
    // Exceptions other than Refusal pass through to the caller.
    composed.bytes = Compose(name);
  } catch (const Refusal& refusal) {
    composed.error = refusal.what();
  }
  return composed;
}

ComposedDiSEqC ParseDiSEqC(const std::string& text) {
  // Hex bytes apart by spaces, commas or tabs, each of one or two digits with or without 0x, or a run
  // of pairs ("E01038F0"). Text whose first word has a digit or is all hex digits is meant as hex;
  // no command's name begins so.
  Tokens tokens;
  // Split is not used here because commas separate bytes too.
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
    // A bare "0x" is left as it is, so that allHex fails on it and the word is reported.
    return word.size() > 2 && Is(word.substr(0, 2), "0x") ? word.substr(2) : word;
  };
  auto allHex = [](const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(),
                                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  };
  const bool hex =
      !tokens.empty() && (allHex(digits(tokens[0])) || std::any_of(tokens[0].begin(), tokens[0].end(), [](char c) {
                            // One digit anywhere in the first word is enough, so a mistyped "G0
                            // 10" is reported as a bad byte and not as an unknown command.
                            return std::isdigit(static_cast<unsigned char>(c)) != 0;
                          }));
  // The text goes on unsplit, and Compose splits it by white space alone. Empty text also takes
  // this way and gets its "no command" sentence there.
  if (!hex) return ComposeDiSEqC(text);
  ComposedDiSEqC composed;
  for (const std::string& word : tokens) {
    const std::string pairs = digits(word);
    // An odd run such as "E01" is refused, since it could be split into bytes in more than one
    // way; one digit alone is taken as a byte.
    if (!allHex(pairs) || (pairs.size() > 2 && pairs.size() % 2 != 0)) {
      composed.error = Quoted(word) + " is not a hexadecimal byte";
      // Drops the bytes of the words before the bad one, so an error never comes with part of a
      // message.
      composed.bytes.clear();
      return composed;
    }
    // A word of one or two digits is read in one go, a longer run in pairs: "E01038F0" gives E0 10
    // 38 F0. The step cannot be 0, because allHex has refused empty words.
    const std::size_t step = pairs.size() > 2 ? 2 : pairs.size();
    for (std::size_t i = 0; i < pairs.size(); i += step) {
      composed.bytes.push_back(static_cast<std::uint8_t>(std::stoul(pairs.substr(i, step), nullptr, 16)));
    }
  }
  // The lower bound needs no test: there is at least one word here, and a word that passed gives
  // at least one byte.
  if (composed.bytes.size() > kLongestMessage) {
    composed.error = "a DiSEqC command has 1 to " + std::to_string(kLongestMessage) + " bytes, found " +
                     std::to_string(composed.bytes.size());
    composed.bytes.clear();
  }
  return composed;
}

// The commands, ranges and sample bytes are plain text, so a change to the command table or its
// limits has to be made here by hand as well.
std::string DiSEqCHelp() {
  std::string help =
      "DiSEqC commands by name (case does not matter), or the message's bytes in hex (\"E0 10 38 F0\"):\n"
      "  switch LNB POL BAND     committed switch: LNB 1-4, vertical|horizontal (or right|left), low|high,\n"
      "                          e.g. \"switch 2 horizontal high\" is E0 10 38 F7\n"
      "  uncommitted INPUT       uncommitted switch, input 1-16, e.g. \"uncommitted 7\" is E0 10 39 F6\n"
      "  set low band, set high band, set vertical, set horizontal,\n"
      "  set position A, set position B, set option A, set option B\n"
      "                          one switch setting (E0 10 20 to E0 10 27)\n"
      "  reset, clear reset, standby, power on\n"
      "                          to every device (E0 00 00 to E0 00 03)\n"
      "  halt                    stop the positioner (E0 31 60)\n"
      "  limits off, east limit, west limit\n"
      "                          the positioner's limits off, or one set where it stands\n"
      "  east, west              drive without end (E0 31 68 00); \"east N steps\" (1-128) or \"east N s\"\n"
      "                          (1-127 seconds), e.g. \"east 10 steps\", \"west 2 s\"\n"
      "  store N, goto N         store where the positioner stands as position N (0-255), or go to it;\n"
      "                          goto 0 is the reference position, e.g. \"goto 3\" is E0 31 6B 03\n"
      "  angle DEGREES           go to an angle east (E) or west (W) of the reference, 0-90 degrees in\n"
      "                          sixteenths, e.g. \"angle 21.1E\"\n"
      "  usals SAT at LAT LON    go to a satellite seen from the site, e.g. \"usals 19.2E at 52.0N 0.0E\"\n"
      "  recalculate             recalculate the stored positions (E0 31 6F)\n"
      "  reply ok, reply not supported, reply parity error, reply not recognised\n"
      "                          a slave's reply (E4 to E7), maybe followed by \"data XX ...\"\n"
      "Commands go framed E0 to address 00 (power), 10 (switches) or 31 (positioner); end a name with\n"
      "\"address XX\" or \"framing XX\" (E1 a repetition, E2 and E3 a reply wanted) for others. Addresses:\n";
  // The addresses come from the table TakeOptions checks against, so this list follows it by
  // itself. It is appended under the "Addresses:" that ends the text above.
  for (const AddressRow& row : kAddresses) help += "  " + HexBytes(&row.address, 1) + "  " + row.words + "\n";
  return help;
}

}  // namespace tools
