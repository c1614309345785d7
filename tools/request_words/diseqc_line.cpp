// The words of a DiSEqC message on a trace line, from the decoder.
#include "tools/request_words/diseqc_line.h"

namespace tools {

DiSEqCWords AddDiSEqCWords(std::string& text, nlohmann::json& fields, const std::uint8_t* bytes, std::size_t length) {
  DiSEqCWords words = DecodeDiSEqC(bytes, length);
  text += "  " + words.words;
  fields["words"] = words.words;
  fields["repeat"] = words.repeat;
  if (!words.name.empty()) fields["command"] = words.name;
  return words;
}

}  // namespace tools
