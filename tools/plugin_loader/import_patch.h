// Pointing one import of a loaded module at another function, in this process only: the entry of
// the module's import address table is rewritten (its page made writable for the moment and given
// its protection back) and restored when the patch ends, if nothing else has changed it meanwhile.
#pragma once

#include <platform/platform.h>

#include <memory>
#include <string>

#include "tools/command_line/result.h"

namespace plugin_loader {

class ImportPatch {
 public:
  // Patches `module`'s import of `function` from `library` (compared without regard to case) to
  // `replacement`; the ToolError (kExitBadInput: the DLL is not one that can be used so) says why not
  // when the module does not import it or the entry cannot be written.
  static tools::Result<std::unique_ptr<ImportPatch>> Apply(HMODULE module, const char* library, const char* function,
                                                           void* replacement);
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  ~ImportPatch();

  void* original() const { return original_; }
  void* const* entry() const { return entry_; }

 private:
  ImportPatch(void** entry, void* original, void* replacement)
      : entry_(entry), original_(original), replacement_(replacement) {}

  void** entry_;
  void* original_;
  void* replacement_;
};

// The entry of `module`'s import address table for `function` from `library`, or null.
void** FindImportEntry(HMODULE module, const char* library, const char* function);

// Writes `value` to the pointer at `entry`, whatever the page's protection; false if it cannot.
bool WriteEntry(void** entry, void* value);

}  // namespace plugin_loader
