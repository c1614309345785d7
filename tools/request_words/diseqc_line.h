// A DiSEqC message's meaning on a trace line: after the finished line, two spaces and its words
// ("... S_OK  committed switch: LNB 1, vertical, low band (repeat)"), and in the JSON fields "words",
// "repeat" and, for a message this tool knows, "command", the name that composes it again.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/diseqc_words/diseqc_words.h"

namespace tools {

// The words added, for whoever draws the message.
DiSEqCWords AddDiSEqCWords(std::string& text, nlohmann::json& fields, const std::uint8_t* bytes, std::size_t length);

}  // namespace tools
