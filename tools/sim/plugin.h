// The plug-in the simulator runs, as its command line names it: the one linked in (the native build,
// plugin_native.cpp), or BdaExtOrlisk.dll loaded with LoadLibrary (the Windows build,
// plugin_win32.cpp); the tuner's kernel handle differs too (tools/tuner/device_handle.h).
#pragma once

#include <string>

#include "tools/plugin_loader/plugin_exports.h"

namespace sim {

// The exports of the plug-in at `path` (empty: the default one). Throws tools::ToolError
// (kExitBadInput) with the sentence when there is none.
plugin_loader::PluginExports LoadPlugin(const std::string& path);

}  // namespace sim
