// The import directory of a PE32+ image as the loader left it: for each imported module its
// descriptor, the lookup table with the names asked for and the address table the code calls through.
#include "tools/plugin_loader/import_patch.h"

#include "tools/command_line/exit_codes.h"

#include <cstring>

namespace plugin_loader {
namespace {

constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

const IMAGE_NT_HEADERS64* NtHeaders(const BYTE* base) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) return nullptr;
  return nt;
}

// What the module would call for `function` if it was bound by address only (no lookup table).
ULONGLONG ExportedAddress(const char* library, const char* function) {
  HMODULE exporter = GetModuleHandleA(library);
  if (exporter == nullptr) return 0;
  return reinterpret_cast<ULONGLONG>(reinterpret_cast<void*>(GetProcAddress(exporter, function)));
}

}  // namespace

void** FindImportEntry(HMODULE module, const char* library, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(module);
  if (base == nullptr) return nullptr;
  const IMAGE_NT_HEADERS64* nt = NtHeaders(base);
  if (nt == nullptr || nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) return nullptr;
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  const ULONGLONG exported = ExportedAddress(library, function);
  for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), library) != 0) continue;
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + descriptor->FirstThunk);
    const auto* names = descriptor->OriginalFirstThunk != 0
                            ? reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + descriptor->OriginalFirstThunk)
                            : nullptr;
    for (std::size_t i = 0; addresses[i].u1.Function != 0; ++i) {
      bool match = exported != 0 && addresses[i].u1.Function == exported;
      if (!match && names != nullptr && !IMAGE_SNAP_BY_ORDINAL64(names[i].u1.Ordinal)) {
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
        match = std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0;
      }
      if (match) return reinterpret_cast<void**>(&addresses[i].u1.Function);
    }
  }
  return nullptr;
}

bool WriteEntry(void** entry, void* value) {
  MEMORY_BASIC_INFORMATION page{};
  if (VirtualQuery(entry, &page, sizeof(page)) == 0) return false;
  if ((page.Protect & kWritable) != 0) {
    InterlockedExchangePointer(entry, value);
    return true;
  }
  // Code on the same page may be running on another thread: keep it executable if it was.
  const DWORD writable = (page.Protect & kExecutable) != 0 ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
  DWORD previous = 0;
  if (VirtualProtect(entry, sizeof(*entry), writable, &previous) == FALSE) return false;
  InterlockedExchangePointer(entry, value);
  DWORD ignored = 0;
  VirtualProtect(entry, sizeof(*entry), previous, &ignored);
  return true;
}

tools::Result<std::unique_ptr<ImportPatch>> ImportPatch::Apply(HMODULE module, const char* library,
                                                               const char* function, void* replacement) {
  void** entry = FindImportEntry(module, library, function);
  if (entry == nullptr) {
    return tools::ToolError(tools::kExitBadInput,
                            std::string("the DLL does not import ") + function + " from " + library);
  }
  void* original = *entry;
  if (!WriteEntry(entry, replacement)) {
    return tools::ToolError(tools::kExitBadInput, std::string("the DLL's import of ") + function +
                                                      " cannot be redirected (error " + std::to_string(GetLastError()) +
                                                      ")");
  }
  return std::unique_ptr<ImportPatch>(new ImportPatch(entry, original, replacement));
}

ImportPatch::~ImportPatch() {
  if (*entry_ == replacement_) WriteEntry(entry_, original_);
}

}  // namespace plugin_loader
