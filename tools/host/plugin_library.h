// The Windows tools' way to the plug-in: its DLL loaded with LoadLibrary and its exports found by
// name, as the host application finds them.
#pragma once

#include <platform/platform.h>

#include <optional>
#include <string>

#include "tools/host/plugin_exports.h"
#include "tools/system_text/wide_text.h"

namespace tools {

struct PluginLibrary {
  HMODULE module = nullptr;  // stays loaded for the life of the program
  PluginExports exports;
};

// Loads the DLL at `path` (UTF-8). A path with a folder in it is loaded from there, with the modules
// it imports looked up beside it first; a bare file name goes through the usual search. On failure
// `error` says why ("cannot load X (error 126)", "X lacks the export Y"), and `loadError`, if given,
// receives the loader's error code (0 when the DLL loaded but lacks an export).
std::optional<PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error, DWORD* loadError = nullptr);

}  // namespace tools
