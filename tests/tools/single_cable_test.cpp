// Single-cable messages in words both ways: a table of frames of both generations with their words
// and names, the composer's results against values worked out by hand for several user bands,
// banks and frequencies, the queries that are only read, and the forms the decoder must not claim.
#include <gtest/gtest.h>

#include "frames.h"
#include "tools/diseqc_words/diseqc_words.h"

namespace {

using tools_test::Frame;
using tools_test::Hex;

// Worked by hand. First generation: D1 = (UB - 1) << 5 | bank << 2 | T >> 8, D2 = T & FF, and the
// words' sum 4 x (T + 350). Second: D1 = (UB - 1) << 3 | T >> 8, D2 = T & FF, IF = T + 100,
// D3 = (LNB - 1) << 2 | horizontal << 1 | high.
const Frame kFrames[] = {
    // 2D = 001 011 01: user band 2, bank 3 (horizontal, high band); T = 1 << 8 | 46 = 326, 4 x 676 = 2704.
    {"E0 10 5A 2D 46",
     "unicable channel change: user band 2, LNB 1, horizontal, high band, tuning word 326 (IF + user band frequency = "
     "2704 MHz)",
     "unicable 2 word 326 switch 1 horizontal high"},
    // 00 F7: user band 1, bank 0, T = 247, 4 x 597 = 2388.
    {"E0 10 5A 00 F7",
     "unicable channel change: user band 1, LNB 1, vertical, low band, tuning word 247 (IF + user band frequency = "
     "2388 MHz)",
     "unicable 1 word 247 switch 1 vertical low"},
    // FE = 111 111 10: user band 8, bank 7 (position B, horizontal, high); T = 2 << 8 | BA = 698, 4 x 1048 = 4192.
    {"E0 10 5A FE BA",
     "unicable channel change: user band 8, LNB 2, horizontal, high band, tuning word 698 (IF + user band frequency = "
     "4192 MHz)",
     "unicable 8 word 698 switch 2 horizontal high"},
    // 71 = 011 100 01: user band 4, bank 4 (position B only); T = 1 << 8 | 34 = 308, 4 x 658 = 2632.
    {"E0 10 5A 71 34",
     "unicable channel change: user band 4, LNB 2, vertical, low band, tuning word 308 (IF + user band frequency = "
     "2632 MHz)",
     "unicable 4 word 308 switch 2 vertical low"},
    {"E0 10 5A 20 00", "unicable power off: user band 2", "unicable 2 off"},
    {"E0 10 5A E0 00", "unicable power off: user band 8", "unicable 8 off"},
    {"E0 10 5B 00 00", "unicable test signals: every user band sends its test signal", "unicable signals on"},
    {"E0 10 5B 41 04", "unicable query: user band 3, configuration 4", "unicable 3 config 4"},
    {"E0 10 5B E2 FF", "unicable query: user band 8, local oscillator 255", "unicable 8 oscillator 255"},
    // The same with a PIN: 5C and 5D, the PIN last.
    {"E0 10 5C 2D 46 07",
     "unicable channel change: user band 2, LNB 1, horizontal, high band, tuning word 326, PIN 7 (IF + user band "
     "frequency = 2704 MHz)",
     "unicable 2 word 326 switch 1 horizontal high pin 7"},
    {"E0 10 5C 20 00 FF", "unicable power off: user band 2, PIN 255", "unicable 2 off pin 255"},
    {"E0 10 5D 00 00 00", "unicable test signals: every user band sends its test signal, PIN 0",
     "unicable signals on pin 0"},
    {"E0 10 5D 42 01 09", "unicable query: user band 3, local oscillator 1, PIN 9", "unicable 3 oscillator 1 pin 9"},
    // Address 11 and the repetition say so.
    {"E1 11 5A 2D 46",
     "unicable channel change: user band 2, LNB 1, horizontal, high band, tuning word 326 (IF + user band frequency = "
     "2704 MHz; to LNB; repeat)",
     "unicable 2 word 326 switch 1 horizontal high address 11 framing E1"},
    // 25 = 00100 101: user band 5, T = 5 << 8 | 28 = 1320, IF 1420; 08 = position 2, vertical, low.
    {"70 25 28 08", "unicable II channel change: user band 5, IF 1420 MHz, LNB 3, vertical, low band",
     "unicable II 5 tune 1420 switch 3 vertical low"},
    // 03 52: user band 1, T = 3 << 8 | 52 = 850, IF 950.
    {"70 03 52 00", "unicable II channel change: user band 1, IF 950 MHz, LNB 1, vertical, low band",
     "unicable II 1 tune 950 switch 1 vertical low"},
    // 84 = 10000 100: user band 17, T = 4 << 8 | 56 = 1110, IF 1210; 07 = position 1, horizontal, high.
    {"70 84 56 07", "unicable II channel change: user band 17, IF 1210 MHz, LNB 2, horizontal, high band",
     "unicable II 17 tune 1210 switch 2 horizontal high"},
    // Every bit: user band 32, T = 2047, IF 2147; position 63.
    {"70 FF FF FF", "unicable II channel change: user band 32, IF 2147 MHz, LNB 64, horizontal, high band",
     "unicable II 32 tune 2147 switch 64 horizontal high"},
    {"70 20 00 00", "unicable II power off: user band 5", "unicable II 5 off"},
    {"71 25 28 08 0C", "unicable II channel change: user band 5, IF 1420 MHz, LNB 3, vertical, low band, PIN 12",
     "unicable II 5 tune 1420 switch 3 vertical low pin 12"},
    {"71 F8 00 00 00", "unicable II power off: user band 32, PIN 0", "unicable II 32 off pin 0"},
};

TEST(SingleCable, EachFrameDecodesToItsWordsAndName) {
  for (const Frame& frame : kFrames) tools_test::ExpectDecodes(frame);
}

TEST(SingleCable, EachNameComposesItsFrame) {
  for (const Frame& frame : kFrames) tools_test::ExpectComposes(frame.name, frame.bytes);
}

// A channel change by the user band's frequency and the transponder's IF:
// T = round((IF + frequency) / 4) - 350, the half rounded up.
TEST(SingleCable, ATuneByFrequenciesGivesTheWordWorkedOutByHand) {
  struct Case {
    const char* name;
    const char* bytes;
  };
  const Case cases[] = {
      // (1420 + 1284) / 4 = 676: T = 326 = 146, D1 = 1 << 5 | 3 << 2 | 1 = 2D.
      {"unicable 2 at 1284 tune 1420 switch 1 horizontal high", "E0 10 5A 2D 46"},
      // 2705 / 4 = 676.25 rounds down; 2706 / 4 = 676.5 and 2707 / 4 = 676.75 round up to 677: T = 327.
      {"unicable 2 at 1284 tune 1421 switch 1 horizontal high", "E0 10 5A 2D 46"},
      {"unicable 2 at 1284 tune 1422 switch 1 horizontal high", "E0 10 5A 2D 47"},
      {"unicable 2 at 1284 tune 1423 switch 1 horizontal high", "E0 10 5A 2D 47"},
      // (1178 + 1210) / 4 = 597: T = 247 = 0F7.
      {"unicable 1 at 1210 tune 1178 switch 1 vertical low", "E0 10 5A 00 F7"},
      // (2150 + 2040) / 4 = 1047.5 -> 1048: T = 698 = 2BA, D1 = 7 << 5 | 7 << 2 | 2 = FE.
      {"unicable 8 at 2040 tune 2150 switch 2 horizontal high", "E0 10 5A FE BA"},
      // (950 + 1680) / 4 = 657.5 -> 658: T = 308 = 134, D1 = 3 << 5 | 4 << 2 | 1 = 71; with PIN 200 = C8.
      {"unicable 4 at 1680 tune 950 switch 2 vertical low pin 200", "E0 10 5C 71 34 C8"},
      {"Unicable 3 Config 4 address 11", "E0 11 5B 41 04"},
      {"unicable ii 5 tune 1420 switch 3 v low band", "70 25 28 08"},
      {"unicable II 5 off pin 255", "71 20 00 00 FF"},
  };
  for (const Case& c : cases) {
    tools_test::ExpectComposes(c.name, c.bytes);
    EXPECT_EQ("", tools::ComposeDiSEqC(c.name).Take().note) << c.name;
  }
  // As bytes the same messages are taken as they stand.
  EXPECT_EQ(Hex("70 25 28 08"), tools::ParseDiSEqC("70 25 28 08").Take().bytes);
}

TEST(SingleCable, TheSecondGenerationsQueriesAreReadNotSent) {
  const Frame queries[] = {
      {"7A", "unicable II query: which user bands there are", ""},
      {"7B", "unicable II query: which user bands have a PIN", ""},
      {"7C", "unicable II query: which user bands are in use", ""},
      {"7D 20", "unicable II query: the frequency of user band 5", ""},
      {"7E F8", "unicable II query: the switch settings of user band 32", ""},
      {"7E 00", "unicable II query: the switch settings of user band 1", ""},
  };
  for (const Frame& query : queries) tools_test::ExpectDecodes(query);
}

TEST(SingleCable, AnIfOutsideTheTunersBandIsSaidSoAndNotComposed) {
  // T = 1: IF 101 MHz.
  const tools::DiSEqCWords decoded = tools::DecodeDiSEqC(Hex("70 00 01 00"));
  EXPECT_EQ(
      "unicable II channel change: user band 1, IF 101 MHz, LNB 1, vertical, low band (IF outside 950 to 2150 MHz)",
      decoded.words);
  EXPECT_EQ("IF 101 is out of range: the tuner's band is 950 to 2150 MHz",
            tools_test::Refusal(tools::ComposeDiSEqC(decoded.name)));
}

// A user band past 8 cannot be written in the first generation's three bits, so no frame says one.
TEST(SingleCable, FormsOutsideBothGenerationsAreNotGuessed) {
  const char* frames[] = {
      "E0 10 5A 2D",           // one data byte short
      "E0 10 5A 2D 46 07",     // a PIN on the command without one
      "E0 10 5C 2D 46",        // the PIN missing
      "E0 10 5C 2D 46 07 00",  // a byte too many
      "E0 10 5B 00",
      "E0 10 5A 2C 00",  // T = 0 with a bank: neither a tune nor the power off
      "E0 10 5B 20 00",  // test signals are asked of every user band at once
      "E0 10 5B 00 01",
      "E0 10 5B 23 00",  // another query
      "E0 10 5B 04 00",
      "E0 14 5A 2D 46",  // another address
      "E0 31 5A 2D 46",
      "E0 00 5B 00 00",
      "E0 10 5E 00 00",  // another command
      "E0 10 59 00 00",
      "70 25 28",  // second generation: a byte short or too many
      "70 25 28 08 0C",
      "71 25 28 08",
      "70 20 00 04",  // the power off with a switch setting
      "7A 00",
      "7D",
      "7D 21",  // D1 holds a user band only
      "7E 20 00",
      "72 00 00 00",
      "79",
      "7F",
  };
  for (const char* frame : frames) tools_test::ExpectNotKnown(frame);
}

}  // namespace
