// The tools' shared command line at its edges: a flag given a value, the "--" that ends the options,
// a number past what 64 bits hold. Each tool's own options and sentences are tested with the tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/command_line/command_line.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"

namespace {

using Args = std::vector<std::string>;

// What a command line of a flag, a text, a number and operands gave, or the sentence refusing it.
struct Parsed {
  bool help = false;
  bool check = false;
  std::optional<std::string> path;
  std::optional<std::uint64_t> count;
  std::vector<std::string> operands;
  std::string refused;
};

Parsed Parse(const Args& arguments, bool operands = true) {
  Parsed parsed;
  tools::CommandLine line("tool", "A tool.", "");
  line.Flag("-h,--help", parsed.help, "help");
  line.Flag("--check", parsed.check, "check");
  line.Text("--path", "PATH", parsed.path, "a path");
  line.Number("--count", "N", parsed.count, 1, 16, "a count", [](const std::string& name, const std::string& value) {
    return name + " " + value + ": expected a count from 1 to 16";
  });
  if (operands) line.Operands("FILE", parsed.operands, "files");
  try {
    line.Parse(arguments);
  } catch (const tools::ToolError& error) {
    EXPECT_EQ(tools::kExitBadInput, error.code());
    parsed.refused = error.what();
  }
  return parsed;
}

TEST(CommandLine, AFlagGivenAValueIsRefused) {
  struct Case {
    Args arguments;
    const char* refused;
  };
  const Case cases[] = {
      {{"--check=false"}, "--check takes no value (\"--check=false\"): give --check alone, or leave it out"},
      {{"--check=true"}, "--check takes no value (\"--check=true\"): give --check alone, or leave it out"},
      {{"--check="}, "--check takes no value (\"--check=\"): give --check alone, or leave it out"},
      {{"a", "--help=x"}, "--help takes no value (\"--help=x\"): give --help alone, or leave it out"},
      {{"-h=x"}, "-h takes no value (\"-h=x\"): give -h alone, or leave it out"},
      {{"-h="}, "-h takes no value (\"-h=\"): give -h alone, or leave it out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(c.refused, Parse(c.arguments).refused);
  }
  // An option that takes a value takes it after "=" too, whatever it holds.
  const Parsed given = Parse({"--path=--check=false", "--count=3"});
  EXPECT_EQ("", given.refused);
  EXPECT_EQ("--check=false", given.path);
  EXPECT_EQ(3u, given.count);
  EXPECT_FALSE(given.check);
}

TEST(CommandLine, TwoDashesEndTheOptions) {
  struct Case {
    Args arguments;
    bool check;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{"--", "-x.json"}, false, {"-x.json"}},
      {{"--check", "--", "--check", "--check=false", "--path"}, true, {"--check", "--check=false", "--path"}},
      {{"a.json", "--"}, false, {"a.json"}},
      {{"--"}, false, {}},
      {{"--", "--"}, false, {"--"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.arguments);
    SCOPED_TRACE(c.arguments.size());
    EXPECT_EQ("", parsed.refused);
    EXPECT_EQ(c.check, parsed.check);
    EXPECT_EQ(c.operands, parsed.operands);
  }
  // "--" where a value should stand is not the value; after "=" it is.
  EXPECT_EQ("--path needs a value", Parse({"--path", "--", "a.json"}).refused);
  EXPECT_EQ("--count needs a value", Parse({"--count", "--", "3"}).refused);
  EXPECT_EQ("--", Parse({"--path=--"}).path);
  EXPECT_EQ("unknown option --chek", Parse({"--chek", "--", "a.json"}).refused);
  // A tool that takes no operands: what follows "--" is unexpected, whatever it looks like.
  EXPECT_EQ("unexpected argument --check", Parse({"--", "--check"}, false).refused);
  EXPECT_EQ("--path needs a value", Parse({"--path", "--", "a.json"}, false).refused);
  EXPECT_EQ("", Parse({"--check", "--"}, false).refused);
}

TEST(CommandLine, ANumberPastSixtyFourBitsIsTooLarge) {
  struct Case {
    const char* value;
    const char* refused;  // empty: taken
  };
  const Case cases[] = {
      {"18446744073709551616", "--count 18446744073709551616 is too large: --count takes at most 16"},
      {"99999999999999999999999", "--count 99999999999999999999999 is too large: --count takes at most 16"},
      {"18446744073709551615", "--count 18446744073709551615: expected a count from 1 to 16"},
      {"17", "--count 17: expected a count from 1 to 16"},
      {"0", "--count 0: expected a count from 1 to 16"},
      {"-18446744073709551616", "--count -18446744073709551616: expected a count from 1 to 16"},
      {"1e99", "--count 1e99: expected a count from 1 to 16"},
      {"00000000000000000000000016", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Parsed parsed = Parse({"--count", c.value});
    EXPECT_EQ(c.refused, parsed.refused);
    if (*c.refused == '\0') {
      EXPECT_EQ(16u, parsed.count);
    }
  }
  // The whole of 64 bits is a number, and not a digit more.
  EXPECT_EQ(UINT64_MAX, tools::CommandLine::ParseNumber("18446744073709551615", 0, UINT64_MAX));
  EXPECT_EQ(std::nullopt, tools::CommandLine::ParseNumber("18446744073709551616", 0, UINT64_MAX));
  EXPECT_EQ(std::nullopt, tools::CommandLine::ParseNumber("184467440737095516150", 0, UINT64_MAX));
}

// The list of exit codes in a help is broken between words as a reader fills a line: none longer
// than its width, and none that could have taken the next line's first word.
TEST(ExitCodesHelp, EachLineIsFilledToItsWidthAndNoFurther) {
  for (const tools::Tool tool : {tools::Tool::Simulator, tools::Tool::Probe}) {
    for (std::size_t width = 30; width <= 110; ++width) {
      SCOPED_TRACE(width);
      const std::string help = tools::ExitCodesHelp(tool, width);
      EXPECT_EQ(0u, help.rfind("Exit codes: 0 ", 0));
      EXPECT_EQ('.', help.back());
      std::vector<std::string> lines;
      std::istringstream text(help);
      for (std::string line; std::getline(text, line);) lines.push_back(line);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), width) << lines[i];
        EXPECT_FALSE(lines[i].empty() || lines[i].front() == ' ' || lines[i].back() == ' ') << lines[i];
        if (i + 1 == lines.size()) continue;
        const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(lines[i].size() + 1 + next.size(), width) << lines[i] << " | " << next;
      }
    }
  }
}

}  // namespace
