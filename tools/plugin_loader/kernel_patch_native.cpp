// The native build: the plug-in is linked in.
#include <platform/native_hooks.h>

#include "kernel_patch.h"
#include "platform_access.h"
#include "plugin/exports.h"

namespace sim {

bool PluginPathSupported() { return false; }

std::optional<PluginExports> LoadPlugin(const std::string& path, std::string& error) {
  if (!path.empty()) {
    error = "this build links the plug-in in and loads no other (--dll works in the Windows build)";
    return std::nullopt;
  }
  return PluginExports{&BdaExt_CreateInstance2, &BdaExt_DestroyInstance, &BdaExt_GetOfflineInfo,
                       "the plug-in linked in (native build)"};
}

}  // namespace sim

namespace sim {
namespace {

class NativeKernelPatch final : public KernelPatch {
 public:
  explicit NativeKernelPatch(const platform::KernelFunctions& functions) { native::SetKernelFunctions(&functions); }
  ~NativeKernelPatch() override { native::SetKernelFunctions(nullptr); }
};

}  // namespace

std::unique_ptr<KernelPatch> PatchKernel(const platform::KernelFunctions& functions, platform::KernelFunctions& own,
                                         std::string& /*error*/) {
  own = native::OwnKernelFunctions();
  return std::make_unique<NativeKernelPatch>(functions);
}

}  // namespace sim
