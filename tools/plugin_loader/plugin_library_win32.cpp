#include "tools/plugin_loader/plugin_library.h"

#include <optional>

#include "tools/command_line/exit_codes.h"
#include "tools/files/full_path.h"

namespace plugin_loader {
namespace {

tools::ToolError Refused(const std::string& sentence) { return tools::ToolError(tools::kExitBadInput, sentence); }

// The export `name`, or the sentence for its lack in `missing` (its first lack only).
template <class Fn>
void Resolve(HMODULE module, const char* name, Fn& fn, const std::string& path,
             std::optional<tools::ToolError>& missing) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (fn == nullptr && !missing)
    missing = Refused(path + " lacks the export " + name + ": it is not a plug-in of this kind");
}

// What a loader's error means for a plug-in DLL that is there, in words: the code alone tells a user
// nothing, and the loader gives 126 both for the DLL itself and for a module it imports.
std::string LoadErrorWords(DWORD error) {
  switch (error) {
    case ERROR_MOD_NOT_FOUND:
      return "a module it needs is not found beside it or in the system's folders";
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

}  // namespace

std::string PluginBesideProgram() {
  std::wstring program(MAX_PATH, L'\0');
  while (true) {
    const DWORD written = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (written == 0) return kPluginFileName;
    if (written < program.size()) {
      program.resize(written);
      break;
    }
    program.resize(program.size() * 2);
  }
  const std::size_t slash = program.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : program.substr(0, slash + 1);
  return tools::Narrow(folder) + kPluginFileName;
}

tools::Result<PluginLibrary> LoadPluginLibrary(const std::string& path) {
  // Whole, so that the file named is the file loaded; the loader leaves a relative path with this
  // flag undefined.
  const std::wstring full = tools::Widen(tools::FullPath(path));
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Refused("cannot load " + path + ": there is no such file");
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Refused("cannot load " + path + ": it is a folder, not a DLL");
  HMODULE module = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    const DWORD code = GetLastError();
    return Refused("cannot load " + path + " (error " + std::to_string(code) + "): " + LoadErrorWords(code));
  }
  PluginLibrary library;
  library.module = module;
  PluginExports& exports = library.exports;
  std::optional<tools::ToolError> missing;
  Resolve(module, "BdaExt_CreateInstance2", exports.create, path, missing);
  Resolve(module, "BdaExt_DestroyInstance", exports.destroy, path, missing);
  Resolve(module, "BdaExt_GetOfflineInfo", exports.offlineInfo, path, missing);
  if (missing) {
    FreeLibrary(module);
    return *missing;
  }
  exports.origin = path + " (LoadLibrary)";
  return library;
}

}  // namespace plugin_loader
