// The name of the temporary file a write goes to before it is renamed over the file asked for, the
// same in both builds: in that file's own folder (a rename does not cross from one file system to
// another), named after it so that a user who finds one left by a killed run knows what it was, and
// never the name that another run writing the same file at the same moment would choose.
#pragma once

#include <string>

namespace tools {

// The folder part of `path` with its last separator (one of `separators`), or "" for a name alone.
std::string FolderPart(const std::string& path, const char* separators);
// ".NAME.XXXXXXXX.tmp" in the folder of `path`: each call another name, a few hex digits drawn
// from the process, the clock and a count; the file's own name cut so that the whole stays within
// the length a file system allows a name.
std::string TemporaryBeside(const std::string& path, const char* separators);

}  // namespace tools
