// The Windows build's whole path: a path as a command line gives it, made whole against the current
// folder through the wide-character function, so that a folder named in any script survives it. The
// loader names the DLL it loads so, and the probe's sentences name it so too.
#pragma once

#include <string>

namespace tools {

// `path` (UTF-8) made whole against the current folder; as it is when that cannot be done.
std::string FullPath(const std::string& path);

}  // namespace tools
