// Quoting as JSON writes a string, by the JSON library itself.
#include "tools/system_text/quoted_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tools {

std::string QuotedText(const std::string& text) { return "\"" + EscapedText(text) + "\""; }

std::string EscapedText(const std::string& text) {
  // Most names escape nothing: the program's own keys are met for every field read.
  if (std::none_of(text.begin(), text.end(), [](char c) { return c == '"' || c == '\\' || (c >= 0 && c < 0x20); })) {
    return text;
  }
  const std::string quoted = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace tools
