// The files the tools read and write, by any path the system can name (UTF-8 inside; in the Windows
// build through the wide-character file functions). Every failure is a ToolError with kExitBadInput
// and a sentence naming the path and the system's reason, the same in both builds.
#pragma once

#include <cstddef>
#include <string>

namespace tools {

// Whether `path` can be written, tried without changing it: opened for appending, so that a file
// already there keeps its content, and removed again if the try made it. "cannot write WHAT to
// PATH: REASON" otherwise.
void CheckOutputFile(const std::string& path, const char* what);
// Writes `text` to `path` in one go, replacing what was there.
void WriteOutputFile(const std::string& path, const std::string& text, const char* what);
// Removes the file if it is there; false if it is there and cannot be removed.
bool RemoveFileIfThere(const std::string& path);

// Whether the two paths name one file: the same file where both exist (whatever the spelling: a
// link, another case on Windows, a relative path), else the same full path.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tools
