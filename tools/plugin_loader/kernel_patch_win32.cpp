// The Windows build: the plug-in is BdaExtOrlisk.dll, loaded with LoadLibrary and reached through
// its exports by name. Simulated time replaces the DLL's KERNEL32 imports of the thread, event,
// wait and time functions, in this process only.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel_patch.h"
#include "platform_access.h"
#include "tools/plugin_loader/import_patch.h"
#include "tools/plugin_loader/plugin_exports.h"
#include "tools/plugin_loader/plugin_library.h"

namespace sim {
namespace {

constexpr const char* kKernelModule = "KERNEL32.dll";

HMODULE g_plugin = nullptr;  // the loaded plug-in, whose imports a simulation replaces

class ImportsPatch final : public KernelPatch {
 public:
  // Points the DLL's import of `name` at `replacement`, and `own` at what it called before. A function
  // the DLL does not import needs no patch; `own` is then the platform's export.
  template <class Fn>
  bool Patch(const char* name, Fn replacement, Fn& own, std::string& error) {
    if (plugin_loader::FindImportEntry(g_plugin, kKernelModule, name) == nullptr) {
      own = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(kKernelModule), name)));
      return own != nullptr;
    }
    std::unique_ptr<plugin_loader::ImportPatch> patch =
        plugin_loader::ImportPatch::Apply(g_plugin, kKernelModule, name, reinterpret_cast<void*>(replacement), error);
    if (!patch) return false;
    own = reinterpret_cast<Fn>(patch->original());
    patches_.push_back(std::move(patch));
    return true;
  }

 private:
  std::vector<std::unique_ptr<plugin_loader::ImportPatch>> patches_;
};

}  // namespace

std::unique_ptr<KernelPatch> PatchKernel(const platform::KernelFunctions& functions, platform::KernelFunctions& own,
                                         std::string& error) {
  auto patch = std::make_unique<ImportsPatch>();
  if (g_plugin == nullptr) {
    error = "no plug-in is loaded whose imports could run on simulated time";
    return nullptr;
  }
  // Each of the table's functions by its name in the import table.
  bool patched = true;
#define BDAEXT_PATCH(result, name, parameters, arguments) \
  patched = patched && patch->Patch(#name, functions.name, own.name, error);
  BDAEXT_KERNEL_FUNCTIONS(BDAEXT_PATCH, BDAEXT_PATCH)
#undef BDAEXT_PATCH
  if (!patched) return nullptr;
  return patch;
}

bool PluginPathSupported() { return true; }

std::optional<PluginExports> LoadPlugin(const std::string& path, std::string& error) {
  std::optional<plugin_loader::PluginLibrary> library =
      plugin_loader::LoadPluginLibrary(path.empty() ? plugin_loader::PluginBesideProgram() : path, error);
  if (!library) return std::nullopt;
  g_plugin = library->module;
  // The trace's first line names the plug-in as the command line did, the folder of the default left out.
  library->exports.origin = (path.empty() ? std::string(plugin_loader::kPluginFileName) : path) + " (LoadLibrary)";
  return library->exports;
}

}  // namespace sim
