// The names the composer takes, as a tool's "help" lists them.
#include "tools/common/diseqc_bus.h"
#include "tools/common/diseqc_words.h"

namespace tools {

using namespace diseqc;

// Builds the help text in two steps: one string literal with the forms and examples of the
// commands, then a line for each row of kAddresses. The address list therefore follows its table,
// while the names, ranges and example bytes in the literal are typed by hand, so a changed limit
// or command needs an edit here too. Each call returns a new string.
std::string DiSEqCHelp() {
  // The examples can be checked by hand: "switch 2 horizontal high" is F0 plus 4 for LNB 2, 2 for
  // horizontal and 1 for high band, so F7.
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
  // The literal above ends in "Addresses:" and a newline, so each row starts a line of its own.
  // HexBytes takes a pointer and a count, here the row's single address byte.
  for (const AddressRow& row : kAddresses) help += "  " + HexBytes(&row.address, 1) + "  " + row.words + "\n";
  return help;
}

}  // namespace tools
