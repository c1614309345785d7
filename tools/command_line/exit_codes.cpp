// The list of a tool's exit codes for its --help, from the one table.
#include "tools/command_line/exit_codes.h"

namespace tools {

const char* ExitCodeMeaning(Tool tool, int code) {
  for (const ExitCodeWords& row : kExitCodeTable) {
    // A row's null is returned as it is, so the caller cannot tell it from a code the table lacks.
    if (row.code == code) return tool == Tool::Simulator ? row.simulator : row.probe;
  }
  return nullptr;
}

std::string ExitCodesHelp(Tool tool, std::size_t width) {
  std::string text = "Exit codes:";
  for (const ExitCodeWords& row : kExitCodeTable) {
    const char* meaning = ExitCodeMeaning(tool, row.code);
    if (meaning == nullptr) continue;
    // The text ends in a colon only before the first code listed, which so gets no semicolon.
    if (text.back() != ':') text += ";";
    text += " " + std::to_string(row.code) + " " + meaning;
  }
  text += ".";
  std::string wrapped;
  std::string line;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find(' ', from);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(from, end - from);
    // The 1 is the joining space; a word longer than `width` stays whole, on its own line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      wrapped += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // Past the last word this is size + 1, which ends the loop.
    from = end + 1;
  }
  return wrapped + line;
}

}  // namespace tools
