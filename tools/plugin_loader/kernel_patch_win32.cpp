// The Windows build: the plug-in is the loaded DLL, and the other functions replace its KERNEL32
// imports of the thread, event, wait and time functions, in this process only.
#include <memory>
#include <string>
#include <vector>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/plugin_loader/import_patch.h"
#include "tools/plugin_loader/kernel_patch.h"

namespace plugin_loader {
namespace {

constexpr const char* kKernelModule = "KERNEL32.dll";

// The module the plug-in's exports lie in, or null.
HMODULE PluginModule(const PluginExports& plugin) {
  HMODULE module = nullptr;
  const auto address = reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(plugin.create));
  if (address == nullptr ||
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, address,
                         &module) == FALSE) {
    return nullptr;
  }
  return module;
}

class ImportsPatch final : public KernelPatch {
 public:
  explicit ImportsPatch(HMODULE plugin) : plugin_(plugin) {}

  // Points the DLL's import of `name` at `replacement`, and `own` at what it called before. A function
  // the DLL does not import needs no patch; `own` is then the platform's export. Throws the ToolError
  // (kExitBadInput) when neither can be.
  template <class Fn>
  void Patch(const char* name, Fn replacement, Fn& own) {
    if (FindImportEntry(plugin_, kKernelModule, name) == nullptr) {
      own = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(kKernelModule), name)));
      if (own == nullptr) {
        throw tools::ToolError(tools::kExitBadInput, std::string("the system's ") + kKernelModule + " has no " + name);
      }
      return;
    }
    std::unique_ptr<ImportPatch> patch =
        ImportPatch::Apply(plugin_, kKernelModule, name, reinterpret_cast<void*>(replacement)).Take();
    own = reinterpret_cast<Fn>(patch->original());
    patches_.push_back(std::move(patch));
  }

 private:
  HMODULE plugin_;
  std::vector<std::unique_ptr<ImportPatch>> patches_;
};

}  // namespace

std::unique_ptr<KernelPatch> PatchKernel(const PluginExports& plugin, const platform::KernelFunctions& functions,
                                         platform::KernelFunctions& own) {
  const HMODULE module = PluginModule(plugin);
  if (module == nullptr) {
    throw tools::ToolError(tools::kExitBadInput, "no plug-in is loaded whose imports could run on simulated time");
  }
  auto patch = std::make_unique<ImportsPatch>(module);
  // Each of the table's functions by its name in the import table; those patched so far are undone
  // with `patch` when one cannot be.
#define BDAEXT_PATCH(result, name, parameters, arguments) patch->Patch(#name, functions.name, own.name);
  BDAEXT_KERNEL_FUNCTIONS(BDAEXT_PATCH, BDAEXT_PATCH)
#undef BDAEXT_PATCH
  return patch;
}

}  // namespace plugin_loader
