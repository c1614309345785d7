// Where a recording came from, and nothing else about the machine: the probe's version, the plug-in
// file's version (from its version resource) and SHA-256, read from the file on disk.
#pragma once

#include <string>

namespace probe_capture {

struct PluginFile {
  std::string version;  // "1.2.0.0", or empty when the file has no version resource
  std::string sha256;   // 64 lowercase hex digits, or empty with `error` set
  std::string error;    // why the sum could not be taken
};

// `path` is UTF-8. The sum is the system's (bcrypt.dll), taken over the file as it is on disk.
PluginFile DescribePluginFile(const std::string& path);

// The probe's own version, the project's.
const char* ProbeVersion();

}  // namespace probe_capture
