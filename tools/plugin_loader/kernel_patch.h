// Other thread, event, wait and time functions in the platform's place for the plug-in (a
// simulation's), for as long as the patch lives: in the native layer's table for the plug-in linked
// in (kernel_patch_native.cpp), in the loaded DLL's import table for the DLL (kernel_patch_win32.cpp);
// the platform's own come back when the patch ends.
#pragma once

#include <platform/kernel_functions.h>

#include <memory>

#include "tools/plugin_loader/plugin_exports.h"

namespace plugin_loader {

class KernelPatch {
 public:
  virtual ~KernelPatch() = default;
};

// Puts `functions` in the platform's place for `plugin`; `own` receives the platform's own. Throws
// tools::ToolError (kExitBadInput) with the sentence when they cannot be replaced.
std::unique_ptr<KernelPatch> PatchKernel(const PluginExports& plugin, const platform::KernelFunctions& functions,
                                         platform::KernelFunctions& own);

}  // namespace plugin_loader
