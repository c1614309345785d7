// Where a recording came from, and nothing else about the machine: the probe's version, the plug-in
// file's version (from its version resource) and SHA-256, read from the file on disk.
#pragma once

#include <string>

#include "tools/command_line/result.h"

namespace probe_capture {

struct PluginFile {
  std::string version;  // "1.2.0.0", or empty when the file has no version resource
  std::string sha256;   // 64 lowercase hex digits
};

// `path` is UTF-8. The sum is the system's (bcrypt.dll), taken over the file as it is on disk; the
// ToolError (kExitBadInput) says why it could not be taken.
tools::Result<PluginFile> DescribePluginFile(const std::string& path);

// The probe's own version, the project's.
const char* ProbeVersion();

}  // namespace probe_capture
