// The native build's arguments: argv is UTF-8 already.
#include <algorithm>

#include "tools/system_text/terminal_text.h"

namespace tools {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

}  // namespace tools
