/*
 * Finds and loads the plug-in DLL and redirects its imports for device control and waits, so that
 * its calls pass through the probe. Load checks the path first, then loads the library, then
 * patches it; a failure in the first two steps gives null and a sentence in `error`. A patch that
 * cannot be applied does not fail the load: the reason is kept in the object for the session to
 * report. The object owns the module, and its destructor takes the steps back before freeing it.
 */
#include "probed_plugin.h"

#include "device_control_hook.h"
#include "tools/host/plugin_library.h"

namespace probe {
namespace {

// What a loader error means for a plug-in DLL, in words.
std::string LoadHint(DWORD error) {
  switch (error) {
    case ERROR_MOD_NOT_FOUND:
      return "a module it imports is missing";
    case ERROR_BAD_EXE_FORMAT:
      return "it is not a 64-bit Windows DLL";
    case ERROR_PROC_NOT_FOUND:
      return "a function it imports is missing (does this ksproxy.ax have KsSynchronousDeviceControl?)";
    case ERROR_ACCESS_DENIED:
      return "access to it is denied";
    default:
      return "Windows refused to load it";
  }
}

std::string FullPath(const std::string& path) {
  const std::wstring wide = tools::Widen(path);
  // Asked with no buffer, Windows returns the length with the closing null; the second call
  // returns it without. For "C:\p.dll" that is 9, then 8. A second result that does not fit means
  // the path changed in between, and the path is then used as given.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return tools::Narrow(full);
}

}  // namespace

std::string PluginBesideProgram() {
  std::wstring program(MAX_PATH, L'\0');
  while (true) {
    const DWORD written = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (written == 0) return tools::kPluginFileName;
    // A buffer that is too small is filled to its end and its own size returned, so only a smaller
    // result is a whole path. Otherwise the buffer doubles, from 260 to 520 and on.
    if (written < program.size()) {
      program.resize(written);
      break;
    }
    program.resize(program.size() * 2);
  }
  const std::size_t slash = program.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : program.substr(0, slash + 1);
  return tools::Narrow(folder) + tools::kPluginFileName;
}

std::unique_ptr<ProbedPlugin> ProbedPlugin::Load(const std::string& path, std::string& error) {
  const std::string full = FullPath(path);
  const DWORD attributes = GetFileAttributesW(tools::Widen(full).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = "cannot load " + full + ": there is no such file";
    return nullptr;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "cannot load " + full + ": it is a folder, not a DLL";
    return nullptr;
  }
  DWORD loadError = 0;
  std::optional<tools::PluginLibrary> library = tools::LoadPluginLibrary(full, error, &loadError);
  if (!library) {
    // `error` already holds the start of the sentence. A `loadError` still at 0 means that Windows
    // reported no loading error.
    error += loadError != 0 ? ": " + LoadHint(loadError) : ": it is not a plug-in of this kind";
    return nullptr;
  }
  std::unique_ptr<ProbedPlugin> plugin(new ProbedPlugin());
  plugin->module_ = library->module;
  plugin->exports_ = library->exports;
  plugin->path_ = full;
  // Nothing calls through the import before an instance exists, so the order of these two is free.
  plugin->patch_ = tools::ImportPatch::Apply(plugin->module_, kKsProxyModule, kDeviceControlImport,
                                             reinterpret_cast<void*>(&RecordingDeviceControl), plugin->untraced_);
  if (plugin->patch_) SetDeviceControlTarget(reinterpret_cast<DeviceControlFn>(plugin->patch_->original()));
  plugin->waits_ = WaitPatches::Apply(plugin->module_, plugin->waitsUntraced_);
  return plugin;
}

ProbedPlugin::~ProbedPlugin() {
  // Both patches concern the module's imports, so they go while it is still loaded. The target is
  // cleared only once the patch that leads to it is gone.
  waits_.reset();
  patch_.reset();
  SetDeviceControlTarget(nullptr);
  FreeLibrary(module_);
}

}  // namespace probe
