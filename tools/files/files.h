// The files the tools read and write, by any path the system can name (UTF-8 inside; in the Windows
// build through the wide-character file functions). Every failure is a ToolError with kExitBadInput
// (an interrupted write: kExitInterrupted) and a sentence naming the path and the system's reason,
// the same in both builds.
#pragma once

#include <cstddef>
#include <string>

namespace tools {

// Whether `path` can be written, tried without changing anything at the name (output_file.h):
// "cannot write WHAT to PATH: REASON" otherwise ("it is a folder" for a folder).
void CheckOutputFile(const std::string& path, const char* what);
// Writes `text` to `path` whole or not at all (output_file.h): what was there before stays as it
// was unless the whole of `text` replaces it. "cannot write WHAT to PATH: REASON" otherwise, or, once
// the run is interrupted (interruption.h), "interrupted: WHAT was not written to PATH" with
// kExitInterrupted.
void WriteOutputFile(const std::string& path, const std::string& text, const char* what);
// What a run that writes nothing to `path` leaves there, for its sentence: " (the file already at
// PATH is kept)" where a file is there, else "".
std::string KeptNote(const std::string& path);

// Whether the two paths name one file: the same file where both exist (whatever the spelling: a
// link, another case on Windows, a relative path), else the same full path.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tools
