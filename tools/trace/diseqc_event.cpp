// The words of a DiSEqC message on a trace event, from the decoder.
#include "tools/trace/diseqc_event.h"

#include "tools/diseqc_words/diseqc_words.h"

namespace tools {

void AddDiSEqCWords(Event& event, const std::uint8_t* bytes, std::size_t length) {
  const DiSEqCWords words = DecodeDiSEqC(bytes, length);
  event.text += "  " + words.words;
  event.fields["words"] = words.words;
  event.fields["repeat"] = words.repeat;
  if (!words.name.empty()) event.fields["command"] = words.name;
}

}  // namespace tools
