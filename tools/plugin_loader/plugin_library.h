// The Windows tools' way to the plug-in: its DLL loaded with LoadLibrary and its exports found by
// name, as the host application finds them, and why a DLL does not load, in words.
#pragma once

#include <platform/platform.h>

#include <string>

#include "tools/command_line/result.h"
#include "tools/plugin_loader/plugin_exports.h"
#include "tools/system_text/wide_text.h"

namespace plugin_loader {

struct PluginLibrary {
  HMODULE module = nullptr;  // stays loaded for the life of the program
  PluginExports exports;
};

// Loads the DLL at `path` (UTF-8), a path as a command line gives it: a relative one, a bare file name
// too, is taken from the current folder, never from the loader's search (which would find a DLL of
// that name beside the program or in the system's folders first); the modules it imports are looked
// up beside it first. On failure the ToolError (kExitBadInput) says why in words, naming `path`
// ("cannot load X: there is no such file", "cannot load X (error 193): it is not a 64-bit Windows
// DLL", "X lacks the export Y: it is not a plug-in of this kind").
tools::Result<PluginLibrary> LoadPluginLibrary(const std::string& path);

// The plug-in's file (kPluginFileName) in the folder of the running program.
std::string PluginBesideProgram();

}  // namespace plugin_loader
