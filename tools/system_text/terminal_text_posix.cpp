// The native build: the terminal takes UTF-8 bytes.
#include <algorithm>

#include "tools/system_text/terminal_text.h"

namespace tools {

void WriteText(std::FILE* out, const std::string& text) {
  const std::string shown = TerminalText(text);
  std::fwrite(shown.data(), 1, shown.size(), out);
  std::fflush(out);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

}  // namespace tools
