// What the decoder's parts share: the meaning of a message they can read whole, and the words and
// name of a switch setting, which the committed switch and the single-cable messages lay out alike.
#pragma once

#include <string>
#include <vector>

namespace tools::diseqc {

// The command's part of the words and of the name, and what the words add in brackets.
struct Meaning {
  std::string words;
  std::string name;  // empty for a message no name composes
  std::vector<std::string> notes;
};

// The words with their notes: "halt (to any positioner; repeat)".
std::string WordsWithNotes(const Meaning& meaning);

// A switch setting from its bits (high band bit 0, horizontal bit 1, LNB - 1 in the bits above):
// "LNB 2, horizontal, high band" and "2 horizontal high".
struct SwitchSetting {
  std::string words;
  std::string name;
};
SwitchSetting SwitchSettingOf(int bits);

}  // namespace tools::diseqc
