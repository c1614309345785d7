// bdaext-probe's command line: what each form gives, and the sentence for each that is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/help_codes.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/probe/options.h"

namespace {

using Args = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// The options of a command line that is taken.
std::optional<probe::Options> Taken(const Args& arguments) {
  // ParseOptions refuses by throwing a ToolError. Here that becomes a recorded failure with the
  // sentence and an empty result, so a caller must check the result with ASSERT_TRUE before
  // reading through it.
  try {
    return probe::ParseOptions(arguments);
  } catch (const tools::ToolError& error) {
    ADD_FAILURE() << error.what();
    return std::nullopt;
  }
}

// The sentence that refuses a command line, with exit code 2; none when it is taken.
std::string Refused(const Args& arguments) {
  try {
    // The parsed options are dropped, since only the throw matters here.
    probe::ParseOptions(arguments);
  } catch (const tools::ToolError& error) {
    // A wrong code is recorded without ending the helper, so the caller still gets the sentence to
    // compare.
    EXPECT_EQ(tools::kExitBadInput, error.code());
    return error.what();
  }
  // No expected sentence reads like this, so a line taken by mistake fails the caller's comparison
  // and shows why.
  return "(taken)";
}

TEST(Options, TheFormsThatAreTaken) {
  std::optional<probe::Options> options = Taken({});
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->list || options->json || options->help || options->device || options->diseqc);
  EXPECT_TRUE(options->dll.empty());
  EXPECT_TRUE(options->record.empty());
  EXPECT_TRUE(options->timeline.empty());
  // 0 can stand for "no --remote" because the least value the option takes is 1.
  EXPECT_EQ(0, options->remoteSeconds);

  options =
      Taken({"--device", "1", "--dll", "C:\\x\\BdaExtOrlisk.dll", "--diseqc", "E0 10 38 F0", "--repeat", "3", "--pause",
             "25", "--remote", "30", "--record", "C:\\r\\probe.json", "--json", "--timeline", "C:\\r\\probe.html"});
  ASSERT_TRUE(options);
  EXPECT_EQ(1, options->device);
  EXPECT_EQ("C:\\x\\BdaExtOrlisk.dll", options->dll);
  ASSERT_TRUE(options->diseqc);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((Bytes{0xE0, 0x10, 0x38, 0xF0}), options->diseqc->bytes);
  EXPECT_EQ(3, options->diseqc->count);
  EXPECT_EQ(25, options->diseqc->pauseMs);
  EXPECT_EQ(30, options->remoteSeconds);
  EXPECT_EQ("C:\\r\\probe.json", options->record);
  EXPECT_EQ("C:\\r\\probe.html", options->timeline);
  EXPECT_TRUE(options->json);

  // Each number at both ends of its range.
  options = Taken({"--device", "0", "--diseqc", "E0", "--repeat", "1", "--pause", "0", "--remote", "1"});
  ASSERT_TRUE(options);
  EXPECT_EQ(0, options->device);
  EXPECT_EQ(1, options->diseqc->count);
  EXPECT_EQ(0, options->diseqc->pauseMs);
  EXPECT_EQ(1, options->remoteSeconds);
  // The upper ends. One step further, 256, 17 and 1001 are refused for the first three in
  // TheFormsThatAreRefused.
  options = Taken({"--device", "255", "--diseqc", "E0", "--repeat", "16", "--pause", "1000", "--remote", "3600"});
  ASSERT_TRUE(options);
  EXPECT_EQ(255, options->device);
  EXPECT_EQ(16, options->diseqc->count);
  EXPECT_EQ(1000, options->diseqc->pauseMs);
  EXPECT_EQ(3600, options->remoteSeconds);

  options = Taken({"--diseqc", "E2 31 6B 03"});
  ASSERT_TRUE(options);
  EXPECT_EQ(1, options->diseqc->count);  // the host's record: one transmission, no pause
  EXPECT_EQ(0, options->diseqc->pauseMs);
  EXPECT_EQ("", options->diseqc->note);

  // A southern site's USALS command carries the composer's note to the trace.
  options = Taken({"--diseqc", "usals 156.0E at 33.9S 151.2E", "--repeat", "2"});
  ASSERT_TRUE(options);
  // The satellite lies 4.8 degrees east of the site. The last 12 bits, 0x058, are 88 sixteenths of
  // a degree, so the motor turns 5.5 degrees. The nibble before them is D, while the northern site
  // in the DiSEqC table below gets E for a satellite to its east: the direction is reversed south
  // of the equator.
  EXPECT_EQ((Bytes{0xE0, 0x31, 0x6E, 0xD0, 0x58}), options->diseqc->bytes);
  EXPECT_EQ(2, options->diseqc->count);
  EXPECT_NE(std::string::npos, options->diseqc->note.find("south of the equator"));

  options = Taken({"--diseqc", "help"});
  ASSERT_TRUE(options);
  // The word help is a request of its own, not a command to compose, so it sets a separate flag
  // and code that sends must not expect a command.
  EXPECT_TRUE(options->diseqcHelp);
  EXPECT_FALSE(options->diseqc);  // nothing to send

  options = Taken({"--list", "--json"});
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->list);
  EXPECT_TRUE(Taken({"--help"})->help);
}

// The help lists each code the probe ends with, from the one table.
TEST(Options, TheHelpListsTheExitCodes) {
  tests_support::ExpectHelpListsExitCodes(tools::Tool::Probe, probe::UsageText());
}

TEST(Options, TheFormsThatAreRefused) {
  struct Case {
    Args arguments;
    const char* error;
  };
  // Each sentence is compared whole, so a change of wording in the parser has to be made here too.
  // Some neighbours differ on purpose. "-1" starts with a dash, yet it is read as a value and
  // fails on its range, while "--list" after --device means the value was forgotten. -h and --help
  // count as one option when repeated. 256 gets the range sentence, but 18446744073709551616,
  // which is 2 to the power 64, gets the one for numbers too large to hold. The satellite at
  // 100.0W is 100 degrees of longitude from the site, below its horizon.
  const Case cases[] = {
      {{"--frequency", "11"}, "unknown option --frequency"},
      {{"tuner"}, "unexpected argument tuner"},
      {{"--device"}, "--device needs a value"},
      {{"--device", "one"}, "--device one: expected a tuner number from 0 to 255"},
      {{"--device", "-1"}, "--device -1: expected a tuner number from 0 to 255"},
      {{"--device", "256"}, "--device 256: expected a tuner number from 0 to 255"},
      {{"--dll", ""}, "--dll needs a path"},
      {{"--diseqc", "E0 1G"}, "--diseqc \"E0 1G\": \"1G\" is not a hexadecimal byte"},
      {{"--diseqc", "switch 5 vertical low"},
       "--diseqc \"switch 5 vertical low\": LNB 5 is out of range: a committed switch has LNB 1 to 4"},
      {{"--diseqc", "uncommitted 17"},
       "--diseqc \"uncommitted 17\": input 17 is out of range: an uncommitted switch has inputs 1 to 16"},
      {{"--diseqc", "goto 256"}, "--diseqc \"goto 256\": position 256 is out of range: positions are 0 to 255"},
      {{"--diseqc", "angle 95E"},
       "--diseqc \"angle 95E\": angle 95E is past the motor's range: at most 90 degrees east or west of the "
       "reference"},
      {{"--diseqc", "usals 100.0W at 52.0N 0.0E"},
       "--diseqc \"usals 100.0W at 52.0N 0.0E\": satellite 100.0W is out of sight from 52.0N 0.0E"},
      {{"--diseqc", "swich 2 horizontal high"},
       "--diseqc \"swich 2 horizontal high\": unknown DiSEqC command \"swich 2 horizontal high\""},
      {{"--diseqc", "E0 10 38 F0", "--repeat", "0"}, "--repeat 0: expected a count from 1 to 16"},
      {{"--diseqc", "E0 10 38 F0", "--repeat", "17"}, "--repeat 17: expected a count from 1 to 16"},
      {{"--diseqc", "E0 10 38 F0", "--pause", "1001"}, "--pause 1001: expected milliseconds from 0 to 1000"},
      {{"--repeat", "2"}, "--repeat goes with --diseqc"},
      {{"--pause", "20"}, "--pause goes with --diseqc"},
      {{"--remote", "0"}, "--remote 0: expected seconds from 1 to 3600"},
      {{"--remote", "1.5"}, "--remote 1.5: expected seconds from 1 to 3600"},
      {{"--list", "--device", "0"}, "--list takes no other option but --json"},
      {{"--list", "--diseqc", "E0"}, "--list takes no other option but --json"},
      {{"--list", "--record", "probe.json"}, "--list takes no other option but --json"},
      {{"--record"}, "--record needs a value"},
      {{"--record", ""}, "--record needs a file name"},
      // A value forgotten before the next option is not taken for a file or a number.
      {{"--record", "--device", "0"}, "--record needs a value"},
      {{"--dll", "--json"}, "--dll needs a value"},
      {{"--device", "--list"}, "--device needs a value"},
      {{"--diseqc", "--repeat", "2"}, "--diseqc needs a value"},
      {{"--device", "0", "--device", "1"}, "--device is given twice"},
      {{"--json", "--list", "--json"}, "--json is given twice"},
      {{"--help", "-h"}, "--help is given twice"},
      {{"--diseqc", "help", "--diseqc", "E0 10 38 F0"}, "--diseqc is given twice"},
      {{"--list", "--timeline", "probe.html"}, "--list takes no other option but --json"},
      {{"--timeline"}, "--timeline needs a value"},
      {{"--timeline", ""}, "--timeline needs a file name"},
      // A flag takes no value; a number past 64 bits is too large; "--" ends the options, and is no
      // option's value.
      {{"--list=yes"}, "--list takes no value (\"--list=yes\"): give --list alone, or leave it out"},
      {{"--json=false"}, "--json takes no value (\"--json=false\"): give --json alone, or leave it out"},
      {{"-h=x"}, "-h takes no value (\"-h=x\"): give -h alone, or leave it out"},
      {{"--device", "18446744073709551616"}, "--device 18446744073709551616 is too large: --device takes at most 255"},
      {{"--diseqc", "E0", "--repeat", "99999999999999999999"},
       "--repeat 99999999999999999999 is too large: --repeat takes at most 16"},
      {{"--remote", "18446744073709551616"}, "--remote 18446744073709551616 is too large: --remote takes at most 3600"},
      {{"--", "--list"}, "unexpected argument --list"},
      {{"--record", "--", "probe.json"}, "--record needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Compares the text, not pointers, because Refused returns a std::string; the exit code has
    // already been checked inside it.
    EXPECT_EQ(c.error, Refused(c.arguments));
  }
}

// With several tuners, "-" and the number go in front of the file name's extension, so one tuner's
// recording does not overwrite another's. With a single tuner the name stays as given, whatever
// the number.
TEST(Options, EachTunersRecordingHasItsNumberInTheName) {
  struct Case {
    const char* file;
    std::size_t tuner;
    bool several;
    const char* path;
  };
  // The extension starts at the last dot of the file name: probe.v2.json becomes probe.v2-1.json.
  // A dot in a folder's name does not count, after either kind of slash, so C:\out.d\recording
  // gets its number at the end. Nor does a dot that opens the name, so .json becomes .json-2.
  const Case cases[] = {
      {"probe.json", 3, false, "probe.json"},
      {"probe.json", 0, true, "probe-0.json"},
      {"probe.json", 12, true, "probe-12.json"},
      {"C:\\out\\probe.v2.json", 1, true, "C:\\out\\probe.v2-1.json"},
      {"recording", 1, true, "recording-1"},
      {"C:\\out.d\\recording", 0, true, "C:\\out.d\\recording-0"},
      {"out.d/recording", 0, true, "out.d/recording-0"},
      {"C:\\out\\.json", 2, true, "C:\\out\\.json-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.path, probe::RecordingPath(c.file, c.tuner, c.several));
  }
}

TEST(Options, DiSEqCInEachWritingAndItsLimits) {
  struct Case {
    const char* text;
    Bytes bytes;  // empty: refused with `error`
    const char* error;
  };
  // Bytes may be split by spaces or commas, carry 0x, or run together in pairs; a lone digit is a
  // byte, so "E0 0" ends in 0x00, but the odd run E0103 is refused whole. In "switch 2 horizontal
  // high" the last byte is 0xF0 plus 4 for the second LNB, 2 for horizontal and 1 for the high
  // band: 0xF7. For 19.2E the angle 0x152 is 338 sixteenths, about 21.1 degrees.
  const Case cases[] = {
      {"E0 10 38 F0", {0xE0, 0x10, 0x38, 0xF0}, ""},
      {"e0,10,38,f0", {0xE0, 0x10, 0x38, 0xF0}, ""},
      {"0xE0 0x31 0x6B 0x03", {0xE0, 0x31, 0x6B, 0x03}, ""},
      {"E01038F0", {0xE0, 0x10, 0x38, 0xF0}, ""},
      {"  E0   0 ", {0xE0, 0x00}, ""},
      {"E0 31 6E D3 20 00 00 00 00 00 00 01", {0xE0, 0x31, 0x6E, 0xD3, 0x20, 0, 0, 0, 0, 0, 0, 0x01}, ""},
      {"switch 2 horizontal high", {0xE0, 0x10, 0x38, 0xF7}, ""},
      {"usals 19.2E at 52.0N 0.0E", {0xE0, 0x31, 0x6E, 0xE1, 0x52}, ""},
      {"West 2 s", {0xE0, 0x31, 0x69, 0x02}, ""},
      {"unicable 2 at 1284 tune 1420 switch 1 horizontal high", {0xE0, 0x10, 0x5A, 0x2D, 0x46}, ""},
      {"", {}, "--diseqc \"\": no DiSEqC command given"},
      {"E0 10 38 F0 00 00 00 00 00 00 00 00 00",
       {},
       "--diseqc \"E0 10 38 F0 00 00 00 00 00 00 00 00 00\": a DiSEqC "
       "command has 1 to 12 bytes, found 13"},
      {"E0103", {}, "--diseqc \"E0103\": \"E0103\" is not a hexadecimal byte"},
      {"E0;10", {}, "--diseqc \"E0;10\": \"E0;10\" is not a hexadecimal byte"},
      {"0x", {}, "--diseqc \"0x\": \"0x\" is not a hexadecimal byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty list can mark a refusal because a command that is taken has at least one byte.
    if (c.bytes.empty()) {
      // An empty text gets this far too: unlike an empty --dll, it is refused by the reading of
      // the command, with a sentence of its own.
      EXPECT_EQ(c.error, Refused({"--diseqc", c.text}));
    } else {
      const std::optional<probe::Options> options = Taken({"--diseqc", c.text});
      // Both must hold before the lines below read through them: the line was taken, and it gave a
      // command to send.
      ASSERT_TRUE(options && options->diseqc);
      // The unicable case, worked through: (1284 + 1420) / 4 - 350 = 326, or 0x146. Its low byte
      // is the last one sent, 0x46. The byte before it adds 0x20 for user band 2, 0x08 for
      // horizontal, 0x04 for the high band and the remaining 0x01, which gives 0x2D.
      EXPECT_EQ(c.bytes, options->diseqc->bytes);
      EXPECT_EQ(1, options->diseqc->count);
    }
  }
}

}  // namespace
