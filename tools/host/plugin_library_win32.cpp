/*
 * Turns a path into a loaded module with its three exports found, or into an error sentence and no
 * module. The path's form picks the search, then the exports are looked up one after another, and
 * a module that lacks one is released again.
 */
#include "tools/host/plugin_library.h"

namespace tools {
namespace {

template <class Fn>
bool Resolve(HMODULE module, const char* name, Fn& fn, std::string& error, const std::string& path) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (fn == nullptr) error = path + " lacks the export " + name;
  return fn != nullptr;
}

}  // namespace

std::optional<PluginLibrary> LoadPluginLibrary(const std::string& path, std::string& error, DWORD* loadError) {
  const std::wstring wide = Widen(path);
  const bool inFolder = path.find_first_of("\\/") != std::string::npos;
  HMODULE module =
      inFolder ? LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : LoadLibraryW(wide.c_str());
  // Read at once, because a later system call may overwrite the thread's last error.
  const DWORD code = module == nullptr ? GetLastError() : 0;
  if (loadError != nullptr) *loadError = code;
  if (module == nullptr) {
    error = "cannot load " + path + " (error " + std::to_string(code) + ")";
    return std::nullopt;
  }
  PluginLibrary library;
  library.module = module;
  PluginExports& exports = library.exports;
  // The first export missing stops the lookups, so the error names that one alone.
  if (!Resolve(module, "BdaExt_CreateInstance2", exports.create, error, path) ||
      !Resolve(module, "BdaExt_DestroyInstance", exports.destroy, error, path) ||
      !Resolve(module, "BdaExt_GetOfflineInfo", exports.offlineInfo, error, path)) {
    FreeLibrary(module);
    return std::nullopt;
  }
  exports.origin = path + " (LoadLibrary)";
  return library;
}

}  // namespace tools
