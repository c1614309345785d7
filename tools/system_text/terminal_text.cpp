// Escaping what a terminal would act on. C1 characters (U+0080..U+009F) count too: a terminal that
// reads UTF-8 takes U+009B for the start of an escape sequence as it takes ESC [.
#include "tools/system_text/terminal_text.h"

namespace tools {
namespace {

std::string Escape(unsigned code) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "\\u00";
  out += kDigits[(code >> 4) & 0xF];
  out += kDigits[code & 0xF];
  return out;
}

}  // namespace

std::string TerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
      out += Escape(byte);
    } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += Escape(static_cast<unsigned char>(text[++i]));
    } else {
      out += text[i];
    }
  }
  return out;
}

void WriteLine(std::FILE* out, const std::string& line) { WriteText(out, line + "\n"); }

}  // namespace tools
