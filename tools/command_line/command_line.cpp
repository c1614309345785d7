// The declarations kept beside CLI11's options. CLI11 finds the options and their values (and
// "--name=value"); every option takes all its occurrences, so that a second one is seen and refused
// rather than one of the two quietly winning, and a value is optional to CLI11, so that an option
// without one is seen and refused with its own sentence.
#include "tools/command_line/command_line.h"

#include <CLI/CLI.hpp>

#include <map>
#include <sstream>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"

namespace tools {
namespace {

// What CLI11 records for an option given without its value: a byte no command line can hold.
const std::string kNoValue = "\x01";
// What ends the options: every argument after it is an operand, however it begins.
const std::string kEndOfOptions = "--";
constexpr std::size_t kHelpColumn = 24;
constexpr std::size_t kUsageWidth = 100;

[[noreturn]] void Refuse(const std::string& sentence) { throw ToolError(kExitBadInput, sentence); }

// The help: the usage line from the declarations, the description, each option with its help.
class HelpFormatter final : public CLI::Formatter {
 public:
  HelpFormatter(std::string program, std::string usage) : program_(std::move(program)), usage_(std::move(usage)) {
    column_width(kHelpColumn);
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    return option->get_type_name().empty() ? "" : " " + option->get_type_name();
  }
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    std::ostringstream out;
    out << usage_ << '\n';
    if (!app->get_description().empty()) out << app->get_description() << '\n';
    for (const CLI::Option* option : app->get_options()) {
      if (!option->get_positional()) out << make_option(option, false);
    }
    if (!app->get_footer().empty()) out << app->get_footer() << '\n';
    return out.str();
  }

 private:
  std::string program_;
  std::string usage_;
};

}  // namespace

struct CommandLine::Declared {
  CLI::Option* option = nullptr;
  std::string name;     // the long name
  std::string usage;    // "[--device N]"
  std::string missing;  // the sentence for no value
  std::string empty;    // the sentence for an empty value; none: taken
  bool flag = false;
  std::function<void(const std::string&)> take;  // checks and keeps one value
};

const char* ToolsVersion() { return BDAEXT_TOOLS_VERSION; }

CommandLine::CommandLine(std::string program, std::string description, std::string footer)
    : app_(std::make_unique<CLI::App>(std::move(description), program)), program_(std::move(program)) {
  app_->set_help_flag();
  app_->allow_extras();
  // A path that begins with a slash is a path, not an option, in both builds.
  app_->allow_windows_style_options(false);
  app_->footer(std::move(footer));
}

CommandLine::CommandLine(std::string program, std::string description, const std::string& footer, Tool tool,
                         std::size_t codesWidth)
    : CommandLine(std::move(program), std::move(description),
                  (footer.empty() ? "" : footer + "\n") + ExitCodesHelp(tool, codesWidth)) {}

CommandLine::~CommandLine() = default;

namespace {

// The value of a whole decimal number, digits alone; none for anything else, or when it does not fit
// 64 bits (`tooLarge`).
std::optional<std::uint64_t> WholeNumber(const std::string& text, bool& tooLarge) {
  tooLarge = false;
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) tooLarge = true;
    value = value * 10 + digit;
  }
  if (tooLarge) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint64_t> CommandLine::ParseNumber(const std::string& text, std::uint64_t low, std::uint64_t high) {
  bool tooLarge = false;
  const std::optional<std::uint64_t> value = WholeNumber(text, tooLarge);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

void CommandLine::Flag(const std::string& names, bool& value, const std::string& help) {
  auto declared = std::make_unique<Declared>();
  declared->option = app_->add_flag(names, help)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  declared->name = declared->option->get_name(false, false);
  declared->usage = "[" + declared->name + "]";
  declared->flag = true;
  declared->take = [&value](const std::string&) { value = true; };
  declared_.push_back(std::move(declared));
}

// An option that takes one value: every occurrence is kept, so that a second one or one without its
// value is refused by name rather than quietly won by the last.
std::unique_ptr<CommandLine::Declared> CommandLine::WithValue(const std::string& names, const std::string& valueName,
                                                              const std::string& help) {
  auto declared = std::make_unique<Declared>();
  declared->option = app_->add_option(names, help)
                         ->expected(0, 1)
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                         ->type_name(valueName);
  declared->option->default_str(kNoValue);
  declared->name = declared->option->get_name(false, false);
  declared->usage = "[" + declared->name + " " + valueName + "]";
  declared->missing = declared->name + " needs a value";
  return declared;
}

void CommandLine::Text(const std::string& names, const std::string& valueName, std::optional<std::string>& value,
                       const std::string& help, const std::string& empty) {
  std::unique_ptr<Declared> declared = WithValue(names, valueName, help);
  declared->empty = empty;
  declared->take = [&value](const std::string& text) { value = text; };
  declared_.push_back(std::move(declared));
}

void CommandLine::Number(const std::string& names, const std::string& valueName, std::optional<std::uint64_t>& value,
                         std::uint64_t low, std::uint64_t high, const std::string& help, NumberSentence refused) {
  std::unique_ptr<Declared> declared = WithValue(names, valueName, help);
  const std::string name = declared->name;
  declared->take = [&value, low, high, name, refused](const std::string& text) {
    value = ParseNumber(text, low, high);
    if (value) return;
    // A number past what any count holds is told so, not taken for a word that is not a number.
    bool tooLarge = false;
    WholeNumber(text, tooLarge);
    if (tooLarge) Refuse(name + " " + text + " is too large: " + name + " takes at most " + std::to_string(high));
    Refuse(refused(name, text));
  };
  declared_.push_back(std::move(declared));
}

void CommandLine::MissingValue(const std::string& name, const std::string& sentence) {
  for (const std::unique_ptr<Declared>& declared : declared_) {
    if (declared->name == name) declared->missing = sentence;
  }
}

void CommandLine::Operands(const std::string& valueName, std::vector<std::string>& values, const std::string& help) {
  app_->add_option(valueName, values, help)->type_name(valueName);
  operands_ = &values;
  operandName_ = valueName;
}

// What CLI11 would misread: a flag given a value ("--check=false" read as --check, the value lost),
// and "--" where an option's value should stand (read as the end of the options, and what follows
// it refused as if it had no option before it).
void CommandLine::RefuseMisread(const std::vector<std::string>& arguments) const {
  for (std::size_t i = 0; i < arguments.size() && arguments[i] != kEndOfOptions; ++i) {
    const std::string& argument = arguments[i];
    if (argument.size() < 2 || argument[0] != '-') continue;
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool last = i + 1 == arguments.size();
    for (const std::unique_ptr<Declared>& declared : declared_) {
      if (!declared->option->check_name(name)) continue;
      if (declared->flag && equals != std::string::npos) {
        Refuse(name + " takes no value (\"" + argument + "\"): give " + name + " alone, or leave it out");
      }
      if (!declared->flag && equals == std::string::npos && !last && arguments[i + 1] == kEndOfOptions) {
        Refuse(declared->missing);
      }
    }
  }
}

void CommandLine::Parse(const std::vector<std::string>& arguments) {
  RefuseMisread(arguments);
  // CLI11 reads the arguments from the last.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app_->parse(reversed);
  } catch (const CLI::ParseError& error) {
    Refuse(error.what());
  }
  // CLI11 leaves the first "--", which ends the options, among the arguments it did not take; what
  // follows it is no option, however it begins.
  bool ended = false;
  for (const std::string& extra : app_->remaining()) {
    if (extra == kEndOfOptions && !ended) {
      ended = true;
      continue;
    }
    if (!ended && extra.size() > 1 && extra[0] == '-') Refuse("unknown option " + extra);
    Refuse("unexpected argument " + extra);
  }
  std::map<const CLI::Option*, std::size_t> seen;
  for (const CLI::Option* option : app_->parse_order()) {
    const std::size_t occurrence = seen[option]++;
    const auto declared = std::find_if(declared_.begin(), declared_.end(),
                                       [&](const std::unique_ptr<Declared>& d) { return d->option == option; });
    if (declared == declared_.end()) continue;  // the operands
    const Declared& d = **declared;
    if (occurrence > 0) Refuse(d.name + " is given twice");
    const std::string& value = option->results().at(occurrence);
    if (!d.flag && value == kNoValue) Refuse(d.missing);
    if (!d.flag && value.empty() && !d.empty.empty()) Refuse(d.empty);
    d.take(value);
  }
}

std::string CommandLine::Help() const {
  std::string usage = "usage: " + program_;
  std::string line = usage;
  const std::string indent(usage.size(), ' ');
  std::vector<std::string> words;
  for (const std::unique_ptr<Declared>& declared : declared_) words.push_back(declared->usage);
  if (operands_ != nullptr) words.push_back(operandName_);
  std::string text;
  for (const std::string& word : words) {
    if (line.size() + 1 + word.size() > kUsageWidth && line != usage && line != indent) {
      text += line + "\n";
      line = indent;
    }
    line += " " + word;
  }
  text += line;
  app_->formatter(std::make_shared<HelpFormatter>(program_, text));
  return app_->help();
}

}  // namespace tools
