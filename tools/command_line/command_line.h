// A tool's command line, declared once: each option with its names, the name of its value, its type
// and range, its help and the sentences that refuse it; the help text is made from the same
// declarations. Parsing (CLI11 underneath) refuses a flag given a value ("--check=false"), then, in
// the order of the arguments, an unknown option, an option given twice (whichever of its names), one
// without its value (at the end, or where the next argument is an option or "--") and a value of the
// wrong form or out of range (a number past 64 bits is "too large"), each with its sentence, as a
// ToolError with kExitBadInput. "--" ends the options: what follows is an operand however it begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/command_line/exit_codes.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tools {

// The tools' version, the project's (the plug-in's too).
const char* ToolsVersion();

class CommandLine {
 public:
  // `program` names the tool in the usage line; `description` follows it; `footer` ends the help.
  CommandLine(std::string program, std::string description, std::string footer);
  // The same, the help ending with the list of `tool`'s exit codes from the one table after `footer`
  // (when not empty, a line of its own before it), broken at `codesWidth` columns.
  CommandLine(std::string program, std::string description, const std::string& footer, Tool tool,
              std::size_t codesWidth);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;
  ~CommandLine();

  // The sentence for a number that is refused, given the option's name and the value as typed.
  using NumberSentence = std::function<std::string(const std::string& name, const std::string& value)>;

  // `names`: "--json" or "-h,--help" (the long name is the one sentences use).
  void Flag(const std::string& names, bool& value, const std::string& help);
  // A value kept as typed; `empty`, when not empty, is the sentence for an empty value.
  void Text(const std::string& names, const std::string& valueName, std::optional<std::string>& value,
            const std::string& help, const std::string& empty = "");
  // A whole decimal number from `low` to `high` (no sign, no spaces, nothing after it).
  void Number(const std::string& names, const std::string& valueName, std::optional<std::uint64_t>& value,
              std::uint64_t low, std::uint64_t high, const std::string& help, NumberSentence refused);
  // The sentence for an option without its value (default: "NAME needs a value").
  void MissingValue(const std::string& name, const std::string& sentence);
  // The arguments that are not options, in order; none declared: each is refused as unexpected.
  void Operands(const std::string& valueName, std::vector<std::string>& values, const std::string& help);

  // Reads the arguments after the program's name; throws ToolError (kExitBadInput) with the sentence.
  void Parse(const std::vector<std::string>& arguments);

  std::string Help() const;

  // A whole decimal number from `low` to `high`, or none.
  static std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t low, std::uint64_t high);

 private:
  struct Declared;
  void RefuseMisread(const std::vector<std::string>& arguments) const;
  std::unique_ptr<Declared> WithValue(const std::string& names, const std::string& valueName, const std::string& help);
  std::unique_ptr<CLI::App> app_;
  std::string program_;
  std::vector<std::unique_ptr<Declared>> declared_;
  std::vector<std::string>* operands_ = nullptr;
  std::string operandName_;
};

}  // namespace tools
