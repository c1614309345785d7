#include "tools/probe_hooks/probed_plugin.h"

#include "tools/files/full_path.h"
#include "tools/plugin_loader/plugin_library.h"
#include "tools/probe_hooks/device_control_hook.h"

namespace probe_hooks {
std::unique_ptr<ProbedPlugin> ProbedPlugin::Load(const std::string& path, std::string& error) {
  // The probe names the DLL by its whole path, in its sentences too: the user sees which file it took.
  const std::string full = tools::FullPath(path);
  std::optional<plugin_loader::PluginLibrary> library = plugin_loader::LoadPluginLibrary(full, error);
  if (!library) return nullptr;
  std::unique_ptr<ProbedPlugin> plugin(new ProbedPlugin());
  plugin->module_ = library->module;
  plugin->exports_ = library->exports;
  plugin->path_ = full;
  // Nothing calls through the import before an instance exists, so the order of these two is free.
  plugin->patch_ =
      plugin_loader::ImportPatch::Apply(plugin->module_, kKsProxyModule, kDeviceControlImport,
                                        reinterpret_cast<void*>(&RecordingDeviceControl), plugin->untraced_);
  if (plugin->patch_) SetDeviceControlTarget(reinterpret_cast<DeviceControlFn>(plugin->patch_->original()));
  plugin->waits_ = WaitPatches::Apply(plugin->module_, plugin->waitsUntraced_);
  return plugin;
}

ProbedPlugin::~ProbedPlugin() {
  waits_.reset();
  patch_.reset();
  SetDeviceControlTarget(nullptr);
  FreeLibrary(module_);
}

}  // namespace probe_hooks
