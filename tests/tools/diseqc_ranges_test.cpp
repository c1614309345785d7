// The composer's ranges at both ends: for every argument with a range, the last value inside
// composes (to the bytes worked out by hand) and the first outside is refused with its sentence and
// no bytes; then the single-cable names refused for their form, address or options.
#include <gtest/gtest.h>

#include "frames.h"
#include "tools/diseqc_words/diseqc_words.h"

namespace {

// One row holds two command texts on either side of a single bound, and the loop checks both of
// them. A limit that moves either way therefore fails: set too tight it refuses the inside text,
// set too loose it composes the outside one.
struct Edge {
  const char* inside;
  const char* bytes;  // null: in range, but the bytes are worked out in the USALS tests
  // Mostly the next value past the bound, though "west 200 s" and the IF of 2151 lie further out.
  // Text such as "store -1" never gets as far as a range: the minus sign already keeps it from
  // being read as a number, so its sentence is a different one.
  const char* outside;
  const char* error;
};

const Edge kEdges[] = {
    // A drive's data byte: 01 to 7F seconds, 80 to FF steps, so a longer drive can be no timed one.
    {"east 127 s", "E0 31 68 7F", "east 128 s", "128 s is out of range: a timed drive lasts 1 to 127 s"},
    {"west 127 s", "E0 31 69 7F", "west 200 s", "200 s is out of range: a timed drive lasts 1 to 127 s"},
    {"west 1 s", "E0 31 69 01", "west 0 s", "0 s is out of range: a timed drive lasts 1 to 127 s"},
    {"east 1 step", "E0 31 68 FF", "east 0 steps", "0 steps are out of range: a drive takes 1 to 128 steps"},
    {"east 128 steps", "E0 31 68 80", "east 129 steps", "129 steps are out of range: a drive takes 1 to 128 steps"},
    {"goto 255", "E0 31 6B FF", "goto 256", "position 256 is out of range: positions are 0 to 255"},
    {"store 0", "E0 31 6A 00", "store -1", "expected a number for position, found \"-1\""},
    {"switch 4 vertical high", "E0 10 38 FD", "switch 5 vertical high",
     "LNB 5 is out of range: a committed switch has LNB 1 to 4"},
    {"switch 1 vertical low", "E0 10 38 F0", "switch 0 vertical low",
     "LNB 0 is out of range: a committed switch has LNB 1 to 4"},
    {"uncommitted 16", "E0 10 39 FF", "uncommitted 17",
     "input 17 is out of range: an uncommitted switch has inputs 1 to 16"},
    {"uncommitted 1", "E0 10 39 F0", "uncommitted 0",
     "input 0 is out of range: an uncommitted switch has inputs 1 to 16"},
    {"angle 90.0W", "E0 31 6E D5 A0", "angle 90.1W",
     "angle 90.1W is past the motor's range: at most 90 degrees east or west of the reference"},
    {"usals 0.0E at 81.0N 0.0E", nullptr, "usals 0.0E at 90.1N 0.0E",
     "latitude 90.1N is out of range: at most 90 degrees N or S"},
    {"usals 180.0W at 10.0N 170.0W", nullptr, "usals 180.1W at 10.0N 170.0W",
     "satellite longitude 180.1W is out of range: at most 180 degrees E or W"},
    {"usals 175.0E at 10.0S 180.0E", nullptr, "usals 175.0E at 10.0S 180.1E",
     "longitude 180.1E is out of range: at most 180 degrees E or W"},
    // Single-cable user bands: three bits in the first generation, five in the second.
    {"unicable 1 off", "E0 10 5A 00 00", "unicable 0 off",
     "user band 0 is out of range: Unicable I has user bands 1 to 8"},
    {"unicable 8 off", "E0 10 5A E0 00", "unicable 9 off",
     "user band 9 is out of range: Unicable I has user bands 1 to 8"},
    {"unicable II 1 off", "70 00 00 00", "unicable II 0 off",
     "user band 0 is out of range: Unicable II has user bands 1 to 32"},
    {"unicable II 32 off", "70 F8 00 00", "unicable II 33 off",
     "user band 33 is out of range: Unicable II has user bands 1 to 32"},
    // Frequencies in the tuner's band. (950 + 950) / 4 - 350 = 125 = 07D; (2150 + 2150) / 4 - 350 = 725 = 2D5;
    // (1210 + 950) / 4 - 350 = 190 = 0BE; (1210 + 2150) / 4 - 350 = 490 = 1EA.
    {"unicable 1 at 950 tune 950 switch 1 v low", "E0 10 5A 00 7D", "unicable 1 at 949 tune 950 switch 1 v low",
     "user band frequency 949 is out of range: the tuner's band is 950 to 2150 MHz"},
    {"unicable 1 at 2150 tune 2150 switch 1 v low", "E0 10 5A 02 D5", "unicable 1 at 2151 tune 2150 switch 1 v low",
     "user band frequency 2151 is out of range: the tuner's band is 950 to 2150 MHz"},
    {"unicable 1 at 1210 tune 950 switch 1 v low", "E0 10 5A 00 BE", "unicable 1 at 1210 tune 949 switch 1 v low",
     "IF 949 is out of range: the tuner's band is 950 to 2150 MHz"},
    {"unicable 1 at 1210 tune 2150 switch 1 v low", "E0 10 5A 01 EA", "unicable 1 at 1210 tune 2151 switch 1 v low",
     "IF 2151 is out of range: the tuner's band is 950 to 2150 MHz"},
    {"unicable II 1 tune 950 switch 1 v low", "70 03 52 00", "unicable II 1 tune 949 switch 1 v low",
     "IF 949 is out of range: the tuner's band is 950 to 2150 MHz"},
    // T = IF - 100 has 11 bits: 2047 is IF 2147, short of the band's top.
    {"unicable II 1 tune 2147 switch 1 v low", "70 07 FF 00", "unicable II 1 tune 2148 switch 1 v low",
     "IF 2148 MHz gives tuning word 2048, which does not fit the message's 11 bits (1 to 2047)"},
    {"unicable II 1 tune 2147 switch 1 v low", "70 07 FF 00", "unicable II 1 tune 2151 switch 1 v low",
     "IF 2151 is out of range: the tuner's band is 950 to 2150 MHz"},
    {"unicable 1 word 1 switch 1 v low", "E0 10 5A 00 01", "unicable 1 word 0 switch 1 v low",
     "tuning word 0 is out of range: a tuning word is 1 to 1023 (0 is the power off)"},
    {"unicable 1 word 1023 switch 1 v low", "E0 10 5A 03 FF", "unicable 1 word 1024 switch 1 v low",
     "tuning word 1024 is out of range: a tuning word is 1 to 1023 (0 is the power off)"},
    // The bank's one bit of position, the second generation's six.
    {"unicable 1 word 1 switch 2 v low", "E0 10 5A 10 01", "unicable 1 word 1 switch 3 v low",
     "LNB 3 is out of range: a Unicable I user band's bank has LNB 1 or 2"},
    {"unicable II 1 tune 950 switch 64 v low", "70 03 52 FC", "unicable II 1 tune 950 switch 65 v low",
     "LNB 65 is out of range: Unicable II has LNB 1 to 64"},
    {"unicable 1 off pin 255", "E0 10 5C 00 00 FF", "unicable 1 off pin 256",
     "PIN 256 is out of range: a PIN is 0 to 255"},
    {"unicable II 1 off pin 0", "71 00 00 00 00", "unicable II 1 off pin -1",
     "expected a number for PIN, found \"-1\""},
    {"unicable 1 config 255", "E0 10 5B 01 FF", "unicable 1 config 256",
     "configuration 256 is out of range: it is 0 to 255"},
};

// Two rows share the inside text with IF 2147 because two limits lie above it. IF 2148 is in the
// tuner's band but needs a twelfth bit, while 2151 breaks both limits and must be answered with
// the band's sentence, so the band has to be checked before the tuning word.
TEST(DiSEqCRanges, TheLastValueInsideComposesAndTheFirstOutsideIsRefused) {
  for (const Edge& edge : kEdges) {
    // The USALS rows take this other branch. Their latitude stops at 81.0N inside, not at 90,
    // because from the pole a geostationary satellite is below the horizon and the command would
    // be refused as out of sight instead.
    if (edge.bytes != nullptr) {
      tools_test::ExpectComposes(edge.inside, edge.bytes);
    } else {
      SCOPED_TRACE(edge.inside);
      // An empty refusal means the command was accepted. Nothing is said here about the bytes, so
      // a wrong angle would pass this check.
      EXPECT_EQ("", tools_test::Refusal(tools::ComposeDiSEqC(edge.inside)));
    }
    // Runs for rows without bytes too, so their upper bound is tested like the others.
    tools_test::ExpectRefused(edge.outside, edge.error);
  }
}

// The order of the checks shows in the sentences. A command of the wrong shape gets the list of
// forms for its generation, while one of the right shape gets a sentence about the word at fault.
// "unicable signals off" belongs to the second kind: only "signals on" is a form of its own, so
// here "signals" is read as a user band and is not a number.
TEST(DiSEqCRanges, SingleCableNamesOfAnotherFormAreRefused) {
  struct Case {
    const char* name;
    const char* error;
  };
  // Expected whenever words are missing, left over or out of place, as in "unicable 2 at 1284 1420
  // switch 1 v low", which lacks "tune".
  const std::string formI =
      "a Unicable I command is \"unicable UB at FREQ tune IF switch LNB POL BAND\", \"unicable UB word T switch LNB "
      "POL BAND\", \"unicable UB off\", \"unicable UB config N\", \"unicable UB oscillator N\" or \"unicable signals "
      "on\", for example \"unicable 2 at 1284 tune 1420 switch 1 horizontal high\"";
  // The second generation has no "at FREQ", so a command that gives a user band frequency is
  // refused with this sentence.
  const std::string formII =
      "a Unicable II command is \"unicable II UB tune IF switch LNB POL BAND\" or \"unicable II UB off\", for "
      "example \"unicable II 5 tune 1420 switch 3 vertical low\"";
  // The rows keep pointers into formI and formII, so both strings must be declared before the
  // table and stay unchanged while it is read. The last rows concern options: each is well formed
  // by itself but does not suit the command it follows, or comes twice.
  const Case cases[] = {
      {"unicable", formI.c_str()},
      {"unicable 2", formI.c_str()},
      {"unicable 2 at 1284 tune 1420", formI.c_str()},
      {"unicable 2 at 1284 1420 switch 1 v low", formI.c_str()},
      {"unicable 2 off now", formI.c_str()},
      {"unicable signals off", "expected a number for user band, found \"signals\""},
      {"unicable 2 at 1284 tune 1420 switch 1 diagonal high",
       "unknown polarisation \"diagonal\": vertical, horizontal, right or left"},
      {"unicable II", formII.c_str()},
      {"unicable II 5 tune 1420", formII.c_str()},
      {"unicable II 5 at 1284 tune 1420 switch 1 v low", formII.c_str()},
      {"unicable 2 off address 14", "address 14 takes no single-cable command: Unicable I goes to address 10 or 11"},
      {"unicable II 5 off address 10",
       "a Unicable II message has no framing or address: its first byte is the command"},
      {"unicable II 5 off framing E1",
       "a Unicable II message has no framing or address: its first byte is the command"},
      {"unicable 2 off pin 1 pin 2", "\"pin\" is given twice"},
      {"halt pin 3", "only a single-cable command takes a PIN"},
  };
  for (const Case& c : cases) tools_test::ExpectRefused(c.name, c.error);
}

}  // namespace
