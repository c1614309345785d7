// What differs between the two builds of the simulator, behind one interface: how the plug-in's
// exports are reached (linked in, or LoadLibrary on BdaExtOrlisk.dll). CMake picks
// platform_native.cpp or platform_win32.cpp; the tuner's kernel handle differs too
// (tools/tuner/device_handle.h).
#pragma once

#include <platform/platform.h>

#include <optional>
#include <string>

#include "tools/plugin_loader/plugin_exports.h"

namespace sim {

using plugin_loader::PluginExports;

// The exports of the plug-in at `path` (empty: the default one), or none with `error` saying why.
std::optional<PluginExports> LoadPlugin(const std::string& path, std::string& error);

// True when this build can load a plug-in from a path given on the command line.
bool PluginPathSupported();

}  // namespace sim
