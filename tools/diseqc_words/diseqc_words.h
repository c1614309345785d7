// DiSEqC in words, for the tools: the decoder turns a message of 1 to 12 bytes into what it asks of
// the dish equipment, the composer turns a named command ("switch 2 horizontal high", "goto 3",
// "usals 19.2E at 52.0N 0.0E", "unicable 2 at 1284 tune 1420 switch 1 horizontal high") into its
// bytes. Decoding a composed message gives back its name.
//
// Composed commands go out framed E0 (a command wanting no reply, first transmission) to a default
// address: 00 (any device) for reset, clear reset, standby and power on; 10 (any LNB, switcher or
// SMATV) for the switch and single-cable commands; 31 (the polar/azimuth positioner) for the
// positioner's. Any name may end with "address XX" and "framing XX" (E0 to E3) to choose otherwise.
// The second generation's single-cable messages are not framed: their first byte is the command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/command_line/result.h"

namespace tools {

// What the decoder says of a message outside the command set it knows.
inline constexpr const char* kNotKnown = "not a command this tool knows";

struct DiSEqCWords {
  bool known = false;   // a message of the command set this tool knows
  bool repeat = false;  // framed as a repetition (E1 or E3)
  // "committed switch: LNB 2, horizontal, high band", "halt (repeat)", or kNotKnown.
  std::string words;
  // The composer's name for exactly these bytes ("switch 2 horizontal high"); empty when not known,
  // and for the single-cable queries of the second generation, which the tools read but do not send.
  std::string name;
};

DiSEqCWords DecodeDiSEqC(const std::uint8_t* bytes, std::size_t length);
inline DiSEqCWords DecodeDiSEqC(const std::vector<std::uint8_t>& bytes) {
  return DecodeDiSEqC(bytes.data(), bytes.size());
}

// Bytes in hex: "E0 10 38 F0".
std::string HexBytes(const std::uint8_t* bytes, std::size_t length);


// A composed message.
struct ComposedDiSEqC {
  std::vector<std::uint8_t> bytes;
  // What the bytes' words cannot say of the command, for the tool to show beside them (kSouthernUsalsNote).
  std::string note;
};

// The note of a USALS command composed for a site south of the equator: its bytes name the motor's
// own direction, which is the other one than the sky's there.
inline constexpr const char* kSouthernUsalsNote =
    "turned for a site south of the equator, where the motor's east and west are the sky's west and east";

// A named command, as DiSEqCHelp lists them; case does not matter. What cannot be composed is the
// ToolError (kExitBadInput) with the sentence saying why: the parser's refusal leaves its room so.
Result<ComposedDiSEqC> ComposeDiSEqC(const std::string& name);

// Hex bytes as they stand ("E0 10 38 F0", "e0,10,38,f0", "0xE0 0x10 0x38 0xF0", "E01038F0"), or else
// a named command; refused as ComposeDiSEqC refuses.
Result<ComposedDiSEqC> ParseDiSEqC(const std::string& text);

// The names the composer takes, one form a line, for a tool's "help".
std::string DiSEqCHelp();

}  // namespace tools
