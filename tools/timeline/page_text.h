// Text on the timeline page: a tuner's name, a description or a command name comes from outside, so
// each piece is shown as the terminal shows it (TerminalText: its control characters escaped), written
// into the markup escaped, and the chart's data made safe to stand inside the page's script element.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tools {

// `text` for the page's markup: & < > " ' as entities.
std::string Escaped(const std::string& text);

// `data` as JSON that may stand inside a script element: < > & written as \uXXXX, so that no text
// in it can end the element; text that is not UTF-8 is written with replacement characters.
std::string ScriptJson(const nlohmann::json& data);

}  // namespace tools
