// The parser of command names: tokens, numbers, decimals, coordinates and the options at a name's end.
#include "tools/diseqc_words/diseqc_name_parser.h"

#include <cctype>
#include <cmath>

#include "tools/diseqc_words/diseqc_bus.h"
#include "tools/diseqc_words/diseqc_words.h"
#include "tools/diseqc_words/single_cable.h"
#include "tools/system_text/quoted_text.h"

namespace tools::diseqc {
namespace {

// A decimal such as "19.2", read by hand so that no locale changes the decimal point.
std::optional<double> Decimal(const std::string& text) {
  // The limit counts the point as well as the digits.
  constexpr std::size_t kLongestDecimal = 12;
  // Empty text and a lone "." are turned away here because the loop below would read both as 0;
  // "5." and ".5" are accepted.
  if (text.empty() || text.size() > kLongestDecimal || text == ".") return std::nullopt;
  double value = 0;
  double scale = 0;  // 0 before the point, then the weight of the next digit
  for (char c : text) {
    // A second point finds scale already set, is no digit either, and so ends in nullopt: "1.2.3"
    // is no decimal.
    if (c == '.' && scale == 0) {
      scale = 0.1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      if (scale == 0) {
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

}  // namespace

// Never returns, so callers read what they have just checked, such as *degrees in Coordinate,
// without a return of their own after it.
void Refuse(const std::string& sentence) { throw Refusal(sentence); }

std::string Quoted(const std::string& text) { return tools::QuotedText(text); }

Tokens Split(const std::string& text) {
  Tokens tokens;
  std::string token;
  // The added space closes the last token inside the loop, and the empty check below keeps runs of
  // white space from making empty tokens.
  for (char c : text + " ") {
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
  // The cast to unsigned char matters: std::tolower is undefined for a negative char other than
  // EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only the token is lowered, so word must be given in lower case or it can never match.
bool Is(const std::string& token, const char* word) { return Lower(token) == word; }

bool IsAny(const std::string& token, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (Is(token, word)) return true;
  }
  return false;
}

// Takes exactly two hex digits, or one or two after "0x": "0x3" becomes "03" and gives 3, while a
// bare "3" is refused.
std::optional<std::uint8_t> HexByte(const std::string& token) {
  std::string digits = token;
  if (digits.size() > 2 && Is(digits.substr(0, 2), "0x")) {
    digits = digits.substr(2);
    if (digits.size() == 1) digits = "0" + digits;
  }
  // The size is tested first so that both digits exist, and the digit tests keep std::stoul from
  // throwing.
  if (digits.size() != 2 || std::isxdigit(static_cast<unsigned char>(digits[0])) == 0 ||
      std::isxdigit(static_cast<unsigned char>(digits[1])) == 0) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16));
}

// Digits only, so a sign is refused. More than 9 characters, leading zeros included, give -1
// instead of a value; 9 digits always fit a long, so std::stol cannot overflow.
long Number(const std::string& token, const std::string& what) {
  constexpr std::size_t kLongestNumber = 9;
  if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos) {
    Refuse("expected a number for " + what + ", found " + Quoted(token));
  }
  return token.size() > kLongestNumber ? -1 : std::stol(token);
}

long NumberIn(const std::string& token, const std::string& what, long low, long high, const std::string& range) {
  const long number = Number(token, what);
  // The -1 of an overlong token is caught here as long as low is not negative. The sentence shows
  // the token, since number may be that -1.
  if (number < low || number > high) Refuse(what + " " + token + " is out of range: " + range);
  return number;
}

// The last character is the side in either case and all before it is the decimal: with 'N' and
// 'S', "52.0n" gives 52 and "52.0S" gives -52.
double Coordinate(const std::string& token, const char* what, char positive, char negative) {
  const std::string example = std::string(positive == 'N' ? "52.0" : "19.2") + positive;
  const char side = token.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(token.back())));
  // An empty token must not reach size() - 1, which would wrap round; it yields no degrees and is
  // refused below.
  const std::optional<double> degrees = Decimal(token.substr(0, token.empty() ? 0 : token.size() - 1));
  if ((side != positive && side != negative) || !degrees) {
    const bool vowel = std::string("aeiou").find(what[0]) != std::string::npos;
    Refuse(std::string(vowel ? "expected an " : "expected a ") + what + " such as " + example + ", found " +
           Quoted(token));
  }
  return side == positive ? *degrees : -*degrees;
}

double Coordinate(const std::string& token, const char* what, char positive, char negative, int limit) {
  const double degrees = Coordinate(token, what, positive, negative);
  // The limit itself is allowed, and fabs applies it to both sides: with a limit of 90, "90S"
  // passes and "90.1N" is refused.
  if (std::fabs(degrees) > limit) {
    Refuse(std::string(what) + " " + token + " is out of range: at most " + std::to_string(limit) + " degrees " +
           positive + " or " + negative);
  }
  return degrees;
}

std::size_t Matches(const Tokens& tokens, const char* words) {
  const Tokens parts = Split(words);
  // Keeps tokens[i] in range below. Tokens may go on after the words: "goto 3" against "goto"
  // gives 1, the index where the arguments start.
  if (parts.size() > tokens.size()) return 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (Lower(tokens[i]) != Lower(parts[i])) return 0;
  }
  return parts.size();
}

int SwitchBits(const Tokens& args, int lnbs, const std::string& range, const std::string& form) {
  // The count is checked before any argument is indexed; a fourth one may only be the word "band".
  if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && !Is(args[3], "band"))) Refuse(form);
  const long lnb = NumberIn(args[0], "LNB", 1, lnbs, range);
  // "2 horizontal high" gives 1 << 2 = 4, then 2 and 1 are added for 7. SwitchSettingOf reads the
  // same bits back.
  int bits = static_cast<int>(lnb - 1) << kCommittedLnbShift;
  // Left shares the bit of horizontal, and right shares the cleared bit of vertical.
  if (IsAny(args[1], {"horizontal", "h", "left"})) {
    bits |= kCommittedHorizontal;
  } else if (!IsAny(args[1], {"vertical", "v", "right"})) {
    Refuse("unknown polarisation " + Quoted(args[1]) + ": vertical, horizontal, right or left");
  }
  if (Is(args[2], "high")) {
    bits |= kCommittedHighBand;
  } else if (!Is(args[2], "low")) {
    Refuse("unknown band " + Quoted(args[2]) + ": low or high");
  }
  return bits;
}

// Works backwards from the end, a key and its value at a time, and shortens the caller's tokens.
// "goto 3 address 31 pin 5" loses "pin 5", then "address 31", and leaves "goto 3". The options may
// come in either order, but a key that is not second to last ends the search.
Options TakeOptions(Tokens& tokens) {
  Options options;
  while (tokens.size() >= 2 && IsAny(tokens[tokens.size() - 2], {"address", "framing", "pin"})) {
    const std::string key = Lower(tokens[tokens.size() - 2]);
    if (key == "pin") {
      if (options.pin) Refuse("\"pin\" is given twice");
      // The PIN is read as a decimal number, unlike the address and framing, which are hex bytes.
      options.pin = static_cast<int>(NumberIn(tokens.back(), "PIN", 0, kLastPin, "a PIN is 0 to 255"));
      tokens.resize(tokens.size() - 2);
      continue;
    }
    const std::optional<std::uint8_t> value = HexByte(tokens.back());
    if (!value) Refuse("expected a hex byte after " + Quoted(key) + ", found " + Quoted(tokens.back()));
    // A reference, so that the test for a repeated key and the store below serve both options.
    std::optional<std::uint8_t>& slot = key == "address" ? options.address : options.framing;
    if (slot) Refuse(Quoted(key) + " is given twice");
    slot = value;
    tokens.resize(tokens.size() - 2);
  }
  if (options.address) {
    bool known = false;
    for (const AddressRow& row : kAddresses) known = known || row.address == *options.address;
    const std::string hex = HexBytes(&*options.address, 1);
    // Tested before known, so that a maker's address gets its own sentence rather than the general
    // one.
    if (*options.address >= kFirstMakerAddress) {
      Refuse("address " + hex + " is a maker's own: this tool does not know its commands (give the bytes in hex)");
    }
    if (!known) Refuse("address " + hex + " is not an address this tool knows");
  }
  if (options.framing && (*options.framing < kFramingCommand || *options.framing > kFramingLastCommand)) {
    Refuse("framing " + HexBytes(&*options.framing, 1) +
           " is not a command's: E0, E1 (a repetition), E2 or E3 (a reply wanted)");
  }
  return options;
}

}  // namespace tools::diseqc
