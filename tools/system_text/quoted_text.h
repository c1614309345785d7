// Text from a file or a command line quoted in a sentence: with what JSON escapes escaped as JSON
// writes it (a quote, a backslash, every control character: "ho\u0000st"), so that a NUL neither ends
// the sentence nor hides what follows, and the name can be found in the file as written there.
#pragma once

#include <string>

namespace tools {

// `text` in quotes, escaped.
std::string QuotedText(const std::string& text);
// The same without the quotes, for a name within a field's path ("host.ho\u0000st").
std::string EscapedText(const std::string& text);

}  // namespace tools
