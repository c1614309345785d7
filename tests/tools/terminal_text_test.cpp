// What the terminal and the page are shown of a text from outside: controls, and the characters that
// change what is seen without being seen, escaped; every script's letters, marks and emoji kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tools/system_text/terminal_text.h"

namespace {

TEST(TerminalText, BidirectionalAndInvisibleCharactersAreEscaped) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Each range of those escaped at both of its ends, and its neighbours, which are kept.
  const Case cases[] = {
      {"\u00ac\u00ad\u00ae", "\u00ac\\u00ad\u00ae"},
      {"\u061b\u061c\u061d", "\u061b\\u061c\u061d"},
      {"\u180d\u180e\u180f", "\u180d\\u180e\u180f"},
      {"\u200a\u200b\u200c\u200d\u200e\u200f\u2010", "\u200a\\u200b\u200c\u200d\\u200e\\u200f\u2010"},
      {"\u2027\u2028\u2029\u202a\u202e\u202f", "\u2027\\u2028\\u2029\\u202a\\u202e\u202f"},
      {"\u205f\u2060\u2064\u2066\u2069\u206a\u206f\u2070", "\u205f\\u2060\\u2064\\u2066\\u2069\\u206a\\u206f\u2070"},
      {"\ufefe\ufeff\uff00", "\ufefe\\ufeff\uff00"},
      {"\ufff8\ufff9\ufffb\ufffc", "\ufff8\\ufff9\\ufffb\ufffc"},
      // Tags, past U+FFFF: as their two UTF-16 halves, as JSON writes them.
      {"\U000e0000\U000e0001\U000e0002", "\U000e0000\\udb40\\udc01\U000e0002"},
      {"\U000e001f\U000e0020\U000e007f\U000e0080", "\U000e001f\\udb40\\udc20\\udb40\\udc7f\U000e0080"},
      // A name that shows its end backwards, as "tuner exe.txt", is shown as it is held.
      {"tuner \u202etxt.exe", "tuner \\u202etxt.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(c.shown, tools::TerminalText(c.text));
    // The escapes are JSON's: a JSON line written through the terminal reads back as the text.
    EXPECT_EQ(c.text, nlohmann::json::parse("\"" + tools::TerminalText(c.text) + "\"").get<std::string>());
  }
}

TEST(TerminalText, EveryScriptsLettersMarksAndEmojiAreKept) {
  for (const char* text : {
           "\u0414\u043c\u0438\u0442\u0440\u0438\u0439 \u540d \ud55c\uad6d\uc5b4",  // Cyrillic, CJK, Hangul
           "e\u0301 \u0627\u0644\u0639\u0631\u0628\u064a\u0629 \u05e2\u05d1\u05e8\u05d9\u05ea",  // a combining mark,
                                                                                                 // RTL letters
           "\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 \u0915\u094d\u200d\u0937",  // ZWNJ and ZWJ in their words
           "\U0001f44d\U0001f3fd \U0001f468\u200d\U0001f469\u200d\U0001f467 \u2764\ufe0f",  // emoji, skin tone, family
           "\u0600\u0661\u0662",  // a sign spanning the digits after it, which is seen
           // A region's flag: the black flag, its tags, the cancel tag.
           "\U0001f3f4\U000e0067\U000e0062\U000e0073\U000e0063\U000e0074\U000e007f",
       }) {
    EXPECT_EQ(text, tools::TerminalText(text));
  }
  // Tags that make no flag are escaped: after the black flag without their cancel tag, or alone.
  EXPECT_EQ("\U0001f3f4\\udb40\\udc67", tools::TerminalText("\U0001f3f4\U000e0067"));
  EXPECT_EQ("\U0001f3f4\\udb40\\udc7f", tools::TerminalText("\U0001f3f4\U000e007f"));
  EXPECT_EQ("a\\udb40\\udc67\\udb40\\udc7f", tools::TerminalText("a\U000e0067\U000e007f"));
}

TEST(TerminalText, BytesThatAreNotUtf8AreKept) {
  // A cut-off U+202E, U+202E written long (overlong), a surrogate's bytes, a stray continuation byte.
  for (const char* text : {"\xe2\x80", "a\xe2\x80", "\xf0\x82\x80\xae", "\xe0\x82\xae", "\xed\xa0\x80", "\x80\xae"}) {
    EXPECT_EQ(text, tools::TerminalText(text));
  }
  EXPECT_EQ("\xe2\x80\\u0007", tools::TerminalText("\xe2\x80\a"));
}

}  // namespace
