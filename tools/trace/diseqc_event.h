// A DiSEqC message's meaning on a trace event: after the finished line, two spaces and its words
// ("... S_OK  committed switch: LNB 1, vertical, low band (repeat)"), and in the JSON fields "words",
// "repeat" and, for a message this tool knows, "command", the name that composes it again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/trace/trace.h"

namespace tools {

void AddDiSEqCWords(Event& event, const std::uint8_t* bytes, std::size_t length);

}  // namespace tools
