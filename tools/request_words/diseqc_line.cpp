// The words of a DiSEqC message on a trace line, from the decoder.
#include "tools/driver_request/diseqc_line.h"

#include "tools/diseqc_words/diseqc_words.h"

namespace tools {

void AddDiSEqCWords(std::string& text, nlohmann::json& fields, const std::uint8_t* bytes, std::size_t length) {
  const DiSEqCWords words = DecodeDiSEqC(bytes, length);
  text += "  " + words.words;
  fields["words"] = words.words;
  fields["repeat"] = words.repeat;
  if (!words.name.empty()) fields["command"] = words.name;
}

}  // namespace tools
