/*
 * Makes outside text fit to embed in HTML, each function building a new string in one pass over
 * the bytes. Only ASCII characters are replaced, so the bytes of multi-byte UTF-8 characters pass
 * through unchanged.
 */
#include "tools/timeline/page_text.h"

#include <cstdio>

namespace tools {
namespace {

void AppendEscape(std::string& out, unsigned code) {
  char text[8];
  std::snprintf(text, sizeof(text), "\\u%04X", code);
  out += text;
}

}  // namespace

std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ScriptJson(const nlohmann::json& data) {
  const std::string json = data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(json.size());
  for (const char c : json) {
    if (c == '<' || c == '>' || c == '&') {
      AppendEscape(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tools
