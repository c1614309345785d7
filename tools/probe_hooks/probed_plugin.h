// The plug-in DLL as the probe loads it: by its full path, its exports found by name as the host
// finds them, and its import of KsSynchronousDeviceControl pointed at the recording one for as long
// as it stays loaded, and so are its imports of the wait functions (wait_hooks.h). The imports are
// restored before the DLL is freed.
#pragma once

#include <platform/platform.h>

#include <memory>
#include <string>

#include "tools/command_line/result.h"
#include "tools/plugin_loader/import_patch.h"
#include "tools/plugin_loader/plugin_exports.h"
#include "tools/probe_hooks/wait_hooks.h"

namespace probe_hooks {

inline constexpr const char* kKsProxyModule = "ksproxy.ax";
inline constexpr const char* kDeviceControlImport = "KsSynchronousDeviceControl";

class ProbedPlugin {
 public:
  // Loads the DLL at `path` (UTF-8; a relative path is taken from the current folder); the ToolError
  // (kExitBadInput) with its sentence when it cannot be loaded or lacks an export.
  static tools::Result<std::unique_ptr<ProbedPlugin>> Load(const std::string& path);
  ProbedPlugin(const ProbedPlugin&) = delete;
  ProbedPlugin& operator=(const ProbedPlugin&) = delete;
  ~ProbedPlugin();

  const plugin_loader::PluginExports& exports() const { return exports_; }
  const std::string& path() const { return path_; }
  HMODULE module() const { return module_; }
  // Whether the filter road's requests reach the trace; if not, why.
  bool deviceControlTraced() const { return patch_ != nullptr; }
  const std::string& untraced() const { return untraced_; }
  // Whether the plug-in's waits and sleeps are recorded; if not, why.
  bool waitsTraced() const { return waits_ != nullptr; }
  const std::string& waitsUntraced() const { return waitsUntraced_; }

 private:
  ProbedPlugin() = default;

  HMODULE module_ = nullptr;
  plugin_loader::PluginExports exports_;
  std::string path_;
  std::unique_ptr<plugin_loader::ImportPatch> patch_;
  std::string untraced_;
  std::unique_ptr<WaitPatches> waits_;
  std::string waitsUntraced_;
};

}  // namespace probe_hooks
