// What each build does at the standard streams' handles, under standard_output.cpp's checks and block.
#pragma once

#include <optional>
#include <string>

#include "tools/system_text/standard_output.h"

namespace tools {
namespace standard_streams {

enum class Stream { Output, Error };

// How text reaches a stream: a console's wide text, or bytes, which the standard output holds in a
// block where `blocks`.
struct Kind {
  bool console = false;
  bool blocks = false;
};

// Asked for each text, under the stream's lock; the Windows build asks the console again only when the
// standard handle changes, since a console's mode costs a round trip to wine's server.
Kind KindOf(Stream stream);
// UTF-8 text as the stream's bytes, with the system's line ends.
void AppendBytes(std::string& bytes, const std::string& text);
// Every byte written, or the failure.
std::optional<OutputFailure> WriteBytes(Stream stream, const std::string& bytes);
std::optional<OutputFailure> WriteConsoleText(Stream stream, const std::string& text);
// PrepareStandardStreams' share of the build; a standard output found closed.
std::optional<OutputFailure> Prepare();

}  // namespace standard_streams
}  // namespace tools
