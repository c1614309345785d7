// The simulation's thread, event, wait and time functions in the plug-in's place for one run, in
// the native layer (its hook) or in the loaded DLL's import table (platform_native.cpp,
// platform_win32.cpp); the platform's own come back when the patch ends.
#pragma once

#include <platform/kernel_functions.h>

#include <memory>
#include <string>

namespace sim {

class KernelPatch {
 public:
  virtual ~KernelPatch() = default;
};

// Puts `functions` in the plug-in's place; `own` receives the platform's own functions. Null, with
// `error` saying why, when they cannot be replaced.
std::unique_ptr<KernelPatch> PatchKernel(const platform::KernelFunctions& functions, platform::KernelFunctions& own,
                                         std::string& error);

}  // namespace sim
