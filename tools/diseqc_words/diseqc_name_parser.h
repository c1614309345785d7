// The parser of command names, which every part of the composer reads its arguments with: the words
// of a name, whole numbers, decimals, coordinates with their side's letter, and the options that may
// end any name ("address XX", "framing XX", "pin N"). What does not fit ends the composing with a
// sentence (Refuse): a Refusal, the room's own, which ComposeDiSEqC hands back as a ToolError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools::diseqc {

using Tokens = std::vector<std::string>;

class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
[[noreturn]] void Refuse(const std::string& sentence);

// `text` in quotes for a sentence, escaped as JSON writes it (tools/system_text/quoted_text.h).
std::string Quoted(const std::string& text);
Tokens Split(const std::string& text);
std::string Lower(std::string text);
bool Is(const std::string& token, const char* word);
bool IsAny(const std::string& token, std::initializer_list<const char*> words);

// "F0", "0xF0", "0x3".
std::optional<std::uint8_t> HexByte(const std::string& token);

// A whole number, or a sentence naming `what`; one too long to read is out of every range.
long Number(const std::string& token, const std::string& what);
// The same within [low, high]; out of it, "WHAT TOKEN is out of range: RANGE".
long NumberIn(const std::string& token, const std::string& what, long low, long high, const std::string& range);

// "19.2E", "52.0N": degrees with the letter of their side; the side of `positive` gives a positive value.
double Coordinate(const std::string& token, const char* what, char positive, char negative);
// A latitude or longitude: at most `limit` degrees either side.
double Coordinate(const std::string& token, const char* what, char positive, char negative, int limit);

// How many leading tokens the words of `words` match, without regard to case, or 0.
std::size_t Matches(const Tokens& tokens, const char* words);

// A switch setting, "LNB POLARISATION BAND" ("2 horizontal high", "1 v low band", LNB 1 to `lnbs`):
// (LNB - 1) << 2 | horizontal << 1 | high band. `range` says the LNBs there are, `form` the whole form.
int SwitchBits(const Tokens& args, int lnbs, const std::string& range, const std::string& form);

// What may end any name, taken off the tokens by TakeOptions.
struct Options {
  std::optional<std::uint8_t> address;  // a known address of the command set
  std::optional<std::uint8_t> framing;  // E0 to E3
  std::optional<int> pin;               // a single-cable PIN, 0 to 255
};
Options TakeOptions(Tokens& tokens);

}  // namespace tools::diseqc
