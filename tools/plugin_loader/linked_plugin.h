// The native build's plug-in: linked into the program, its exports the functions themselves. Inline,
// so that the exports are the program's to resolve: a copy of the simulator around a plug-in built
// with a fault puts that plug-in's core ahead of the shipping one.
#pragma once

#include "plugin/exports.h"
#include "tools/plugin_loader/plugin_exports.h"

namespace plugin_loader {

inline PluginExports LinkedPlugin() {
  return PluginExports{&BdaExt_CreateInstance2, &BdaExt_DestroyInstance, &BdaExt_GetOfflineInfo,
                       "the plug-in linked in (native build)"};
}

}  // namespace plugin_loader
