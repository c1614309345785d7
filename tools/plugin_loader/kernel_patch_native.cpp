// The native build: the plug-in is linked in, and reaches the platform's functions through the native
// layer's table, which its hook replaces.
#include <platform/native_hooks.h>

#include "tools/plugin_loader/kernel_patch.h"

namespace plugin_loader {
namespace {

class NativeKernelPatch final : public KernelPatch {
 public:
  explicit NativeKernelPatch(const platform::KernelFunctions& functions) { native::SetKernelFunctions(&functions); }
  ~NativeKernelPatch() override { native::SetKernelFunctions(nullptr); }
};

}  // namespace

std::unique_ptr<KernelPatch> PatchKernel(const PluginExports& /*plugin*/, const platform::KernelFunctions& functions,
                                         platform::KernelFunctions& own) {
  own = native::OwnKernelFunctions();
  return std::make_unique<NativeKernelPatch>(functions);
}

}  // namespace plugin_loader
