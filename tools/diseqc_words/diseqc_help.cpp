// The names the composer takes, as a tool's "help" lists them.
#include "tools/diseqc_words/diseqc_bus.h"
#include "tools/diseqc_words/diseqc_words.h"

namespace tools {

using namespace diseqc;

// Joins a fixed text of command forms, single-cable ones included, with an address list generated
// from kAddresses. Only that list follows its table: the forms, ranges and example bytes restate
// what kCommands, the limits beside it and the composer accept, and have to be kept in step by
// hand. The result is a new string on each call, built from constants alone.
std::string DiSEqCHelp() {
  // The single-cable examples can be traced. For 2D 46, (1284 + 1420) / 4 - 350 = 326, or 0x146;
  // 2D holds user band 2 as 1 in its top three bits, the switch bits 3 in the next three and the
  // word's top two bits, and 46 is the rest. For 70 25 28 08, 1420 - 100 = 1320, or 0x528; 25
  // holds user band 5 as 4 in five bits and the word's top three bits, 28 is the rest, and 08 is
  // LNB 3, vertical, low.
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
      "  unicable UB at FREQ tune IF switch LNB POL BAND\n"
      "                          single-cable (Unicable I) channel change: user band 1-8 at FREQ MHz, the\n"
      "                          transponder's IF in MHz (both 950-2150), LNB 1-2, e.g. \"unicable 2 at 1284\n"
      "                          tune 1420 switch 1 horizontal high\" is E0 10 5A 2D 46\n"
      "  unicable UB word T switch LNB POL BAND\n"
      "                          the same with the tuning word (1-1023) as the message holds it\n"
      "  unicable UB off         the tuner gives its user band back, e.g. \"unicable 2 off\" is E0 10 5A 20 00\n"
      "  unicable signals on     every user band sends its test signal (E0 10 5B 00 00)\n"
      "  unicable UB config N, unicable UB oscillator N\n"
      "                          ask a user band for configuration N or local oscillator N (0-255)\n"
      "  unicable II UB tune IF switch LNB POL BAND, unicable II UB off\n"
      "                          Unicable II, not framed: user band 1-32, IF 950-2147 MHz, LNB 1-64, e.g.\n"
      "                          \"unicable II 5 tune 1420 switch 3 vertical low\" is 70 25 28 08\n"
      "  ... pin N               a single-cable command for a user band with a PIN (0-255), e.g.\n"
      "                          \"unicable 2 off pin 7\" is E0 10 5C 20 00 07\n"
      "  reply ok, reply not supported, reply parity error, reply not recognised\n"
      "                          a slave's reply (E4 to E7), maybe followed by \"data XX ...\"\n"
      "Commands go framed E0 to address 00 (power), 10 (switches, Unicable I) or 31 (positioner); end a\n"
      "name with \"address XX\" or \"framing XX\" (E1 a repetition, E2 and E3 a reply wanted) for others\n"
      "(Unicable I takes address 10 or 11; Unicable II has neither). Addresses:\n";
  // Rows appear in table order, one to a line, and the text ends with a newline. The makers' own
  // addresses from F0 up have no rows in kAddresses, so they are not listed.
  for (const AddressRow& row : kAddresses) help += "  " + HexBytes(&row.address, 1) + "  " + row.words + "\n";
  return help;
}

}  // namespace tools
