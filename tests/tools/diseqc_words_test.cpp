// DiSEqC in words both ways: a table of frames with their words and names (every command of the set,
// the framings and other addresses), the frames the decoder must not claim to know, the other ways
// to name a command, and the names the composer refuses with their sentences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames.h"
#include "tools/diseqc_words/diseqc_words.h"

namespace {

using tools_test::Bytes;
using tools_test::Frame;
using tools_test::Hex;

// Each row gives the bytes, the decoder's words and the name, and serves both directions, so the
// name must be the one the decoder itself gives; other spellings belong in
// OtherWaysToNameACommand. Switch data is F0 plus (LNB - 1) * 4, plus 2 for horizontal, plus 1 for
// high: F7 is LNB 2, horizontal, high. Drive bytes from 80 up count steps as 256 minus the byte,
// so F6 is 10. An angle is a side, E or D, and twelve bits of sixteenths: E1 52 is 152 hex = 338,
// and 338 / 16 = 21.125 degrees east.
const Frame kFrames[] = {
    {"E0 00 00", "reset", "reset"},
    {"E0 00 01", "clear reset", "clear reset"},
    {"E0 00 02", "standby", "standby"},
    {"E0 00 03", "power on", "power on"},
    {"E0 10 20", "single switch: low band", "set low band"},
    {"E0 10 21", "single switch: vertical/right", "set vertical"},
    {"E0 10 22", "single switch: position A", "set position A"},
    {"E0 10 23", "single switch: option A", "set option A"},
    {"E0 10 24", "single switch: high band", "set high band"},
    {"E0 10 25", "single switch: horizontal/left", "set horizontal"},
    {"E0 10 26", "single switch: position B", "set position B"},
    {"E0 10 27", "single switch: option B", "set option B"},
    {"E0 10 38 F0", "committed switch: LNB 1, vertical, low band", "switch 1 vertical low"},
    {"E0 10 38 F7", "committed switch: LNB 2, horizontal, high band", "switch 2 horizontal high"},
    {"E0 10 38 FA", "committed switch: LNB 3, horizontal, low band", "switch 3 horizontal low"},
    {"E0 10 38 FD", "committed switch: LNB 4, vertical, high band", "switch 4 vertical high"},
    {"E0 10 39 F0", "uncommitted switch: input 1", "uncommitted 1"},
    {"E0 10 39 F6", "uncommitted switch: input 7", "uncommitted 7"},
    {"E0 10 39 FF", "uncommitted switch: input 16", "uncommitted 16"},
    {"E0 31 60", "halt", "halt"},
    {"E0 31 63", "limits off", "limits off"},
    {"E0 31 66", "set east limit", "east limit"},
    {"E0 31 67", "set west limit", "west limit"},
    {"E0 31 68 00", "drive east without end", "east without end"},
    {"E0 31 68 01", "drive east for 1 s", "east 1 s"},
    {"E0 31 68 7F", "drive east for 127 s", "east 127 s"},
    {"E0 31 68 F6", "drive east 10 steps", "east 10 steps"},
    {"E0 31 69 02", "drive west for 2 s", "west 2 s"},
    {"E0 31 69 FF", "drive west 1 step", "west 1 step"},
    {"E0 31 69 80", "drive west 128 steps", "west 128 steps"},
    {"E0 31 6A 03", "store position 3", "store 3"},
    {"E0 31 6A FF", "store position 255", "store 255"},
    {"E0 31 6B 00", "go to the reference position", "goto 0"},
    {"E0 31 6B 03", "go to position 3", "goto 3"},
    {"E0 31 6E E0 00", "go to angle 0 degrees east", "angle 0E"},
    {"E0 31 6E E1 52", "go to angle 21.125 degrees east", "angle 21.125E"},
    {"E0 31 6E D0 28", "go to angle 2.5 degrees west", "angle 2.5W"},
    {"E0 31 6E D0 01", "go to angle 0.0625 degrees west", "angle 0.0625W"},
    {"E0 31 6E E5 A0", "go to angle 90 degrees east", "angle 90E"},
    {"E0 31 6F", "recalculate positions", "recalculate"},
    // Other framings and addresses say so, and name themselves with the options.
    {"E1 10 38 F7", "committed switch: LNB 2, horizontal, high band (repeat)", "switch 2 horizontal high framing E1"},
    {"E2 31 60", "halt (reply wanted)", "halt framing E2"},
    {"E3 31 6B 03", "go to position 3 (repeat; reply wanted)", "goto 3 framing E3"},
    {"E0 14 38 F0", "committed switch: LNB 1, vertical, low band (to switcher)", "switch 1 vertical low address 14"},
    {"E1 30 60", "halt (to any positioner; repeat)", "halt address 30 framing E1"},
    {"E0 10 00", "reset (to any LNB, switcher or SMATV)", "reset address 10"},
    {"E4", "reply: OK", "reply ok"},
    {"E5", "reply: not supported", "reply not supported"},
    {"E6", "reply: parity error", "reply parity error"},
    {"E7", "reply: not recognised", "reply not recognised"},
    {"E4 12 34", "reply: OK, data 12 34", "reply ok data 12 34"},
};

// Takes the whole row, since a decoded frame must yield both its words and a name that can be
// given back to the composer.
TEST(DiSEqCWords, EachFrameDecodesToItsWordsAndName) {
  for (const Frame& frame : kFrames) tools_test::ExpectDecodes(frame);
}

// The way back over the same table: with the test above it proves that decoding a frame and
// composing its name loses nothing, framing and address included.
TEST(DiSEqCWords, EachNameComposesItsFrame) {
  for (const Frame& frame : kFrames) tools_test::ExpectComposes(frame.name, frame.bytes);
}

// A near miss must not be given the words of the command it resembles. The rows go wrong in one
// place at a time: the framing, the address, the command byte, the length of the data, then its
// value. "E0 31 60 00" is a halt with a byte too many, "E0 10 38 0F" lacks the F in the upper half
// of its data, and C1 in an angle is neither E for east nor D for west.
TEST(DiSEqCWords, FramesOutsideTheKnownSetAreNotGuessed) {
  const char* frames[] = {
      "E0",     // no address
      "E0 10",  // no command
      "E8 10 38 F0",
      "00 10 38 F0",
      "FF",  // not a framing byte
      "E0 13 38 F0",
      "E0 F3 38 F0",  // another address, a maker's own
      "E0 10 50",
      "E0 31 6C 00",
      "E0 31 61",  // another command
      "E0 10 38",
      "E0 10 38 F0 00",
      "E0 31 6B",  // data of another length
      "E0 31 60 00",
      "E0 31 68",
      "E0 31 6E E1",
      "E0 31 6E E1 52 00",
      "E0 10 38 0F",
      "E0 10 39 E5",                             // switch data without F0
      "E0 31 6E C1 52",                          // an angle neither east nor west
      "E0 10 38 F0 00 00 00 00 00 00 00 00 00",  // 13 bytes
  };
  for (const char* frame : frames) tools_test::ExpectNotKnown(frame);
  // A null pointer must be answered as not known even with a length of 4, before any byte is read.
  EXPECT_FALSE(tools::DecodeDiSEqC(nullptr, 4).known);
  EXPECT_FALSE(tools::DecodeDiSEqC(Bytes{}).known);
}

// Decoding and composing differ on purpose here. A frame that was seen is described even when its
// angle is too large, but the tool will not make one. The limit is 5A0 = 1440 sixteenths = 90
// degrees, and 5A1 is one sixteenth more, the smallest excess the format can hold.
TEST(DiSEqCWords, AnAnglePastTheMotorsRangeIsSaidSoAndNotComposed) {
  const tools::DiSEqCWords decoded = tools::DecodeDiSEqC(Hex("E0 31 6E E5 A1"));
  EXPECT_EQ("go to angle 90.0625 degrees east (past the motor's range)", decoded.words);
  // Whatever name the decoder gave, the composer must refuse it, so a round trip cannot produce a
  // frame past the limit.
  EXPECT_FALSE(tools::ComposeDiSEqC(decoded.name));
}

// These are checked in one direction only, because the decoder gives a frame a single name. Left
// stands for horizontal and right for vertical, since they share a bit.
TEST(DiSEqCWords, OtherWaysToNameACommand) {
  struct Case {
    const char* name;
    const char* bytes;
  };
  // Angles are rounded, not cut: 21.1 * 16 = 337.6 becomes 338 = 152 hex. 0.01W rounds to 0 and
  // must then be written E0 00, not D0 00, so that zero has one form. In the southern row the
  // satellite lies west of the site, yet the motor turns 0D0 hex = 208 / 16 = 13 degrees east. The
  // options may come in either order.
  const Case cases[] = {
      {"  Switch 2 Horizontal HIGH  ", "E0 10 38 F7"},
      {"switch 2 h high band", "E0 10 38 F7"},
      {"switch 3 left low", "E0 10 38 FA"},
      {"switch 1 right high", "E0 10 38 F1"},
      {"switch 4 v low", "E0 10 38 FC"},
      {"set low", "E0 10 20"},
      {"set right", "E0 10 21"},
      {"set position a", "E0 10 22"},
      {"set left", "E0 10 25"},
      {"set east limit", "E0 31 66"},
      {"east", "E0 31 68 00"},
      {"drive west 1 steps", "E0 31 69 FF"},
      {"west 2 seconds", "E0 31 69 02"},
      {"go to 3", "E0 31 6B 03"},
      {"recalculate positions", "E0 31 6F"},
      // Angles go to the nearest sixteenth; no side is left for zero.
      {"angle 21.1E", "E0 31 6E E1 52"},
      {"angle 5.5w", "E0 31 6E D0 58"},
      {"angle 0.01W", "E0 31 6E E0 00"},
      {"angle 90.0e", "E0 31 6E E5 A0"},
      // 21.123 degrees east, worked out in the USALS tests.
      {"usals 19.2E at 52.0N 0.0E", "E0 31 6E E1 52"},
      {"usals 7.0e at 33.9s 18.4e", "E0 31 6E E0 D0"},  // south of the equator: the motor's east
      {"usals 19.2E at 52.0N 0.0E address 30 framing E1", "E1 30 6E E1 52"},
      {"halt framing e1 address 30", "E1 30 60"},
  };
  for (const Case& c : cases) tools_test::ExpectComposes(c.name, c.bytes);
}

// Each sentence has to name the word at fault, so neighbouring rows separate causes that are
// easily confused: a word that is no number against a number out of range, a maker's own address
// against an unknown one, a missing argument against a surplus one.
TEST(DiSEqCWords, BadNamesAreRefusedWithASentence) {
  struct Case {
    const char* name;
    const char* error;
  };
  // 99999999999 does not fit in 32 bits and must still be reported as out of range with all its
  // digits, not wrapped into a small LNB. The reply row has 12 data bytes: with the framing byte
  // that makes 13, one more than the 12 a message may have, hence the limit of 11.
  const Case cases[] = {
      {"", "no DiSEqC command given"},
      {"swich 2 horizontal high", "unknown DiSEqC command \"swich 2 horizontal high\""},
      {"switch 5 horizontal high", "LNB 5 is out of range: a committed switch has LNB 1 to 4"},
      {"switch 0 vertical low", "LNB 0 is out of range: a committed switch has LNB 1 to 4"},
      {"switch 99999999999 vertical low", "LNB 99999999999 is out of range: a committed switch has LNB 1 to 4"},
      {"switch two vertical low", "expected a number for LNB, found \"two\""},
      {"switch 2 diagonal high", "unknown polarisation \"diagonal\": vertical, horizontal, right or left"},
      {"switch 2 horizontal medium", "unknown band \"medium\": low or high"},
      {"switch 2", "a committed switch is \"switch LNB POLARISATION BAND\", for example \"switch 2 horizontal high\""},
      {"uncommitted 17", "input 17 is out of range: an uncommitted switch has inputs 1 to 16"},
      {"uncommitted", "\"uncommitted\" takes the input, 1 to 16"},
      {"goto 256", "position 256 is out of range: positions are 0 to 255"},
      {"store -1", "expected a number for position, found \"-1\""},
      {"halt now", "\"halt\" takes nothing more"},
      {"east 129 steps", "129 steps are out of range: a drive takes 1 to 128 steps"},
      {"west 0 s", "0 s is out of range: a timed drive lasts 1 to 127 s"},
      {"east 10 minutes", "a drive is \"east\" (without end), \"east N steps\" or \"east N s\""},
      {"angle 95E", "angle 95E is past the motor's range: at most 90 degrees east or west of the reference"},
      {"angle 21.1", "expected an angle such as 19.2E, found \"21.1\""},
      {"angle 21.1.5E", "expected an angle such as 19.2E, found \"21.1.5E\""},
      {"usals 100.0W at 52.0N 0.0E", "satellite 100.0W is out of sight from 52.0N 0.0E"},
      {"usals 60.0E at 75.0N 0.0E", "satellite 60.0E is out of sight from 75.0N 0.0E"},
      {"usals 19.2E at 95N 0.0E", "latitude 95N is out of range: at most 90 degrees N or S"},
      {"usals 190E at 52.0N 0.0E", "satellite longitude 190E is out of range: at most 180 degrees E or W"},
      {"usals 19.2E at 52.0E 0.0E", "expected a latitude such as 52.0N, found \"52.0E\""},
      {"usals 19.2E 52.0N 0.0E",
       "a USALS command is \"usals SATELLITE at LATITUDE LONGITUDE\", for example \"usals 19.2E at 52.0N 0.0E\""},
      {"halt address F3", "address F3 is a maker's own: this tool does not know its commands (give the bytes in hex)"},
      {"halt address 13", "address 13 is not an address this tool knows"},
      {"halt address XY", "expected a hex byte after \"address\", found \"XY\""},
      {"halt address 31 address 30", "\"address\" is given twice"},
      {"halt framing E5", "framing E5 is not a command's: E0, E1 (a repetition), E2 or E3 (a reply wanted)"},
      {"reply ok data 01 02 03 04 05 06 07 08 09 0A 0B 0C", "a reply has at most 11 bytes of data"},
      {"reply maybe",
       "a reply is \"reply ok\", \"reply not supported\", \"reply parity error\" or \"reply not recognised\""},
  };
  for (const Case& c : cases) tools_test::ExpectRefused(c.name, c.error);
}

// The choice between hex and a name cannot rest on the first letter: "east" starts with hex digits
// but is a name, while "E0 10 38 FG" must be refused as bad hex and not as an unknown command.
TEST(DiSEqCWords, ParseTakesHexAsItStandsAndElseAName) {
  struct Case {
    const char* text;
    const char* bytes;  // none: refused with `error`
    const char* error;
  };
  // Spaces, tabs and commas separate bytes, and a lone digit is a whole byte, so "0" is 00. An
  // unbroken run is split into pairs, which "E0103" with its five digits does not allow. A
  // semicolon is no separator, so "E0;10" is refused as one piece.
  const Case cases[] = {
      {"E0 10 38 F0", "E0 10 38 F0", ""},
      {"e0,10,38,f0", "E0 10 38 F0", ""},
      {"0xE0 0x31 0x6B 0x3", "E0 31 6B 03", ""},
      {"E01038F0", "E0 10 38 F0", ""},
      {"  E0\t 0 ", "E0 00", ""},
      {"E0 13 38 F0", "E0 13 38 F0", ""},  // not a known command: sent as given
      {"goto 3", "E0 31 6B 03", ""},
      {"east 10 steps", "E0 31 68 F6", ""},  // a name, though it begins with hex digits
      {"E0 10 38 FG", "", "\"FG\" is not a hexadecimal byte"},
      {"E0103", "", "\"E0103\" is not a hexadecimal byte"},
      {"E0;10", "", "\"E0;10\" is not a hexadecimal byte"},
      {"0x", "", "\"0x\" is not a hexadecimal byte"},
      {"E0 10 38 F0 00 00 00 00 00 00 00 00 00", "", "a DiSEqC command has 1 to 12 bytes, found 13"},
      {"switch 5 vertical low", "", "LNB 5 is out of range: a committed switch has LNB 1 to 4"},
      {"", "", "no DiSEqC command given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const tools::Result<tools::ComposedDiSEqC> parsed = tools::ParseDiSEqC(c.text);
    // Compared in accepted rows too, where the refusal must be empty; a row thus fails both when a
    // good text is refused and when a bad one gets the wrong sentence.
    EXPECT_EQ(c.error, tools_test::Refusal(parsed));
    // A refused parse has no value to look into, so it counts as no bytes, which is what the
    // refused rows expect.
    EXPECT_EQ(Hex(c.bytes), parsed ? parsed->bytes : std::vector<std::uint8_t>{});
  }
}

// Uses the forms that take a pointer and a length.
TEST(DiSEqCWords, TheBytesInHexAndTheirWords) {
  const Bytes known = {0xE0, 0x10, 0x38, 0xF7};
  EXPECT_EQ("E0 10 38 F7", tools::HexBytes(known.data(), 4));
  EXPECT_EQ("committed switch: LNB 2, horizontal, high band", tools::DecodeDiSEqC(known.data(), 4).words);
  const Bytes unknown = {0xE0, 0x13, 0x38, 0xF0};
  EXPECT_EQ("E0 13 38 F0", tools::HexBytes(unknown.data(), 4));
  // An unknown frame still gets words, so a caller can print them without first testing whether
  // the frame is known.
  EXPECT_EQ("not a command this tool knows", tools::DecodeDiSEqC(unknown.data(), 4).words);
}

// Holds the help to the commands the composer takes, so a form dropped or reworded there is
// noticed. A new command needs its own entry here, as nothing derives this list from the composer.
TEST(DiSEqCWords, HelpNamesEveryFormAndAddress) {
  const std::string help = tools::DiSEqCHelp();
  // The pieces are matched letter for letter, spacing included: the two blanks after "71" tie the
  // test to the layout of the address list. "unicable UB off" is not found inside "unicable II UB
  // off", so each generation needs its own line in the help.
  for (const char* form : {"switch LNB POL BAND",
                           "uncommitted INPUT",
                           "set option B",
                           "power on",
                           "halt",
                           "limits off",
                           "east limit",
                           "west limit",
                           "east N steps",
                           "goto N",
                           "store N",
                           "angle DEGREES",
                           "usals SAT at LAT LON",
                           "recalculate",
                           "reply parity error",
                           "address XX",
                           "framing XX",
                           "71  interface for subscriber-controlled headends",
                           "unicable UB at FREQ tune IF switch LNB POL BAND",
                           "unicable UB word T",
                           "unicable UB off",
                           "unicable signals on",
                           "unicable UB config N",
                           "unicable UB oscillator N",
                           "unicable II UB tune IF switch LNB POL BAND",
                           "unicable II UB off",
                           "pin N"}) {
    // All the forms share this one check, so the form is printed to tell which is absent.
    EXPECT_NE(std::string::npos, help.find(form)) << form;
  }
}

}  // namespace
