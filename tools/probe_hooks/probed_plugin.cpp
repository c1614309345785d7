#include "tools/probe_hooks/probed_plugin.h"

#include "tools/files/full_path.h"
#include "tools/plugin_loader/plugin_library.h"
#include "tools/probe_hooks/device_control_hook.h"

namespace probe_hooks {
tools::Result<std::unique_ptr<ProbedPlugin>> ProbedPlugin::Load(const std::string& path) {
  // The probe names the DLL by its whole path, in its sentences too: the user sees which file it took.
  const std::string full = tools::FullPath(path);
  tools::Result<plugin_loader::PluginLibrary> library = plugin_loader::LoadPluginLibrary(full);
  if (!library) return library.error();
  std::unique_ptr<ProbedPlugin> plugin(new ProbedPlugin());
  plugin->module_ = library->module;
  plugin->exports_ = library->exports;
  plugin->path_ = full;
  // Nothing calls through the import before an instance exists, so the order of these two is free.
  tools::Result<std::unique_ptr<plugin_loader::ImportPatch>> patch = plugin_loader::ImportPatch::Apply(
      plugin->module_, kKsProxyModule, kDeviceControlImport, reinterpret_cast<void*>(&RecordingDeviceControl));
  if (patch) {
    plugin->patch_ = std::move(*patch);
    SetDeviceControlTarget(reinterpret_cast<DeviceControlFn>(plugin->patch_->original()));
  } else {
    plugin->untraced_ = patch.error().what();
  }
  tools::Result<std::unique_ptr<WaitPatches>> waits = WaitPatches::Apply(plugin->module_);
  if (waits) {
    plugin->waits_ = std::move(*waits);
  } else {
    plugin->waitsUntraced_ = waits.error().what();
  }
  return plugin;
}

ProbedPlugin::~ProbedPlugin() {
  waits_.reset();
  patch_.reset();
  SetDeviceControlTarget(nullptr);
  FreeLibrary(module_);
}

}  // namespace probe_hooks
