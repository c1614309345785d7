// Escaping what a terminal would act on, and what would make the text shown differ from the text
// held. C1 characters (U+0080..U+009F) count as controls: a terminal that reads UTF-8 takes U+009B for
// the start of an escape sequence as it takes ESC [. Besides the controls, some characters of
// Unicode's format category (Cf) change what a reader sees without being seen themselves, and are
// escaped too (kHidden); the rest of the category, and every letter, mark and symbol of every
// script, are kept as they are.
#include "tools/system_text/terminal_text.h"

namespace tools {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// The hidden characters, each escaped wherever it stands:
// - the bidirectional controls (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069), which
//   reorder what follows them: a name holding U+202E shows its end backwards;
// - the invisible ones that stand for nothing a reader can see: the soft hyphen, the Mongolian vowel
//   separator, the zero-width space, the word joiner and the invisible operators (U+2060..U+2064),
//   the deprecated format characters (U+206A..U+206F), the zero-width no-break space (U+FEFF, a
//   byte-order mark inside a text) and the interlinear annotation characters (U+FFF9..U+FFFB);
// - the line and paragraph separators (U+2028, U+2029, not Cf), line ends other than the line's own;
// - the tag characters (U+E0001, U+E0020..U+E007F), which can carry a whole text no one sees, but
//   within an emoji's tag sequence (kept below), which draws a region's flag.
// Kept: the zero-width non-joiner and joiner (U+200C, U+200D), which shape the letters of Persian and
// the Indic scripts and join emoji; the signs that span the digits after them (U+0600..U+0605,
// U+06DD, U+070F, ...), which are seen; and the format controls of Egyptian hieroglyphs, shorthand
// and musical notation, which lay out their scripts' signs.
constexpr Range kHidden[] = {
    {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200B}, {0x200E, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

// An emoji tag sequence: the black flag, tag letters and digits, the cancel tag.
constexpr char32_t kTagBase = 0x1F3F4;
constexpr Range kTagSpec = {0xE0020, 0xE007E};
constexpr char32_t kCancelTag = 0xE007F;

bool Within(char32_t code, const Range& range) { return code >= range.first && code <= range.last; }

bool Hidden(char32_t code) {
  for (const Range& range : kHidden) {
    if (Within(code, range)) return true;
  }
  return false;
}

bool Control(char32_t code) { return (code < 0x20 && code != '\n') || (code >= 0x7F && code <= 0x9F); }

// The code point of the well-formed UTF-8 sequence at `at`, and its length in `length`; none (length
// 1) for a byte that does not begin one.
char32_t Decode(const std::string& text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  length = 1;
  if (lead < 0x80) return lead;
  // The continuation bytes, the lead's own bits and the least code point of that length.
  std::size_t count = 3;
  char32_t code = lead & 0x07;
  char32_t least = 0x10000;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
    code = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead < 0xF0 || lead > 0xF4) {
    return 0;
  }
  if (at + count >= text.size()) return 0;
  for (std::size_t i = 1; i <= count; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  length = count + 1;
  return code;
}

void AppendUnit(std::string& out, unsigned unit) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

// As JSON and JavaScript write it, so that a JSON line stays JSON and reads back as the text: past
// U+FFFF as its two UTF-16 halves.
void AppendEscape(std::string& out, char32_t code) {
  if (code <= 0xFFFF) {
    AppendUnit(out, code);
    return;
  }
  const char32_t offset = code - 0x10000;
  AppendUnit(out, 0xD800 + (offset >> 10));
  AppendUnit(out, 0xDC00 + (offset & 0x3FF));
}

// The length of the emoji tag sequence at `at` (after its black flag) up to and with its cancel tag,
// or 0 when none is there.
std::size_t TagSequence(const std::string& text, std::size_t at) {
  std::size_t end = at;
  std::size_t specs = 0;
  while (end < text.size()) {
    std::size_t length = 0;
    const char32_t code = Decode(text, end, length);
    if (length == 1) return 0;
    end += length;
    if (code == kCancelTag) return specs > 0 ? end - at : 0;
    if (!Within(code, kTagSpec)) return 0;
    ++specs;
  }
  return 0;
}

}  // namespace

std::string TerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0x20 && lead < 0x7F) {
      out += text[i++];
      continue;
    }
    std::size_t length = 0;
    const char32_t code = Decode(text, i, length);
    if (lead < 0x80 ? Control(lead) : (length > 1 && (Control(code) || Hidden(code)))) {
      AppendEscape(out, lead < 0x80 ? lead : code);
    } else {
      std::size_t kept = length;
      if (code == kTagBase && length > 1) kept += TagSequence(text, i + length);
      out.append(text, i, kept);
      length = kept;
    }
    i += length;
  }
  return out;
}

void WriteLine(std::FILE* out, const std::string& line) { WriteText(out, line + "\n"); }

}  // namespace tools
