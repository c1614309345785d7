// The import patch on the shipping DLL: the entry it rewrites is the DLL's import of
// KsSynchronousDeviceControl from ksproxy.ax, the page keeps its protection, the original comes back
// at the end unless something else changed the entry meanwhile, and a missing import is said; the
// probed plug-in's waits and the makers of what it waits on go through the recording ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/command_line/exit_codes.h"
#include "tools/plugin_loader/import_patch.h"
#include "tools/plugin_loader/plugin_exports.h"
#include "tools/plugin_loader/plugin_library.h"
#include "tools/probe_hooks/device_control_hook.h"
#include "tools/probe_hooks/probed_plugin.h"

namespace {

// Only the addresses of these two functions matter here, as no test calls through the patched
// entry. Their results differ, so a linker that merges identical functions cannot give both one
// address, which the comparisons below rely on.
HRESULT WINAPI Replacement(HANDLE, ULONG, PVOID, ULONG, PVOID, ULONG, PULONG) { return E_NOTIMPL; }
HRESULT WINAPI Other(HANDLE, ULONG, PVOID, ULONG, PVOID, ULONG, PULONG) { return E_FAIL; }

// Each test holds its own reference to the DLL. A patch is a local of the test body, so it ends,
// and touches the module's import table for the last time, before TearDown drops that reference; a
// patch kept as a fixture member would outlive it.
class ImportPatchTest : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(tools_path().c_str());
    ASSERT_NE(nullptr, module_);
  }
  void TearDown() override { FreeLibrary(module_); }
  // Widens one byte to one wide character with no code page conversion, which fits an ASCII path.
  static std::wstring tools_path() {
    const std::string path = plugin_loader::PluginBesideProgram();
    return std::wstring(path.begin(), path.end());
  }
  // The protection of the whole page that holds the address; it stays 0 if the query fails, since
  // the structure starts zeroed.
  static DWORD Protection(const void* address) {
    MEMORY_BASIC_INFORMATION page{};
    VirtualQuery(address, &page, sizeof(page));
    return page.Protect;
  }

  HMODULE module_ = nullptr;
};

TEST_F(ImportPatchTest, RewritesTheDllsImportAndRestoresIt) {
  void** entry = plugin_loader::FindImportEntry(module_, "ksproxy.ax", "KsSynchronousDeviceControl");
  ASSERT_NE(nullptr, entry);
  // GetModuleHandleA finds ksproxy.ax without loading it, because the DLL's own import has already
  // brought it into the process.
  void* const exported =
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ksproxy.ax"), "KsSynchronousDeviceControl"));
  EXPECT_EQ(exported, *entry);
  const DWORD protection = Protection(entry);
  {
    // The library name is in capitals here and in small letters above, yet both must lead to the
    // same entry: the match ignores case.
    auto patch = plugin_loader::ImportPatch::Apply(module_, "KSPROXY.AX", "KsSynchronousDeviceControl",
                                                   reinterpret_cast<void*>(&Replacement));
    ASSERT_TRUE(patch) << patch.error().what();
    EXPECT_EQ(entry, (*patch)->entry());
    EXPECT_EQ(exported, (*patch)->original());
    EXPECT_EQ(reinterpret_cast<void*>(&Replacement), *entry);
    // Compared while the patch is still in place, so the protection has to be put back straight
    // after the write, not only when the patch ends.
    EXPECT_EQ(protection, Protection(entry));
  }
  // The patch went out of scope with the block above, and its destructor wrote the exported
  // address back.
  EXPECT_EQ(exported, *entry);
  EXPECT_EQ(protection, Protection(entry));
}

TEST_F(ImportPatchTest, LeavesAnEntrySomethingElseChanged) {
  void** entry = plugin_loader::FindImportEntry(module_, "ksproxy.ax", "KsSynchronousDeviceControl");
  ASSERT_NE(nullptr, entry);
  void* const original = *entry;
  {
    auto patch = plugin_loader::ImportPatch::Apply(module_, "ksproxy.ax", "KsSynchronousDeviceControl",
                                                   reinterpret_cast<void*>(&Replacement));
    ASSERT_TRUE(patch);
    // Plays a second hook that overwrites the entry while the patch is alive. Putting the original
    // back at the end would silently undo that hook.
    ASSERT_TRUE(plugin_loader::WriteEntry(entry, reinterpret_cast<void*>(&Other)));
  }
  EXPECT_EQ(reinterpret_cast<void*>(&Other), *entry);
  // The patch left the entry alone, so the test restores it by hand; otherwise it would still
  // point to Other if the DLL stayed loaded.
  ASSERT_TRUE(plugin_loader::WriteEntry(entry, original));
}

TEST_F(ImportPatchTest, SaysWhatTheDllDoesNotImport) {
  struct Case {
    const char* library;
    const char* function;
    const char* error;
  };
  // The first case names a library the DLL does import from, so the function name alone must be
  // enough to fail the search.
  const Case cases[] = {
      {"ksproxy.ax", "KsOpenDefaultDevice", "the DLL does not import KsOpenDefaultDevice from ksproxy.ax"},
      {"ole32.dll", "CoCreateInstance", "the DLL does not import CoCreateInstance from ole32.dll"},
  };
  for (const Case& c : cases) {
    auto patch =
        plugin_loader::ImportPatch::Apply(module_, c.library, c.function, reinterpret_cast<void*>(&Replacement));
    ASSERT_FALSE(patch);
    EXPECT_EQ(c.error, std::string(patch.error().what()));
    EXPECT_EQ(tools::kExitBadInput, patch.error().code());
  }
}

TEST(ProbedPlugin, RoutesTheDllsDeviceControlThroughTheRecordingOne) {
  auto loaded = probe_hooks::ProbedPlugin::Load(plugin_loader::PluginBesideProgram());
  ASSERT_TRUE(loaded) << loaded.error().what();
  const auto& plugin = *loaded;
  EXPECT_TRUE(plugin->deviceControlTraced());
  void** entry = plugin_loader::FindImportEntry(plugin->module(), "ksproxy.ax", "KsSynchronousDeviceControl");
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(reinterpret_cast<void*>(&probe_hooks::RecordingDeviceControl), *entry);
  EXPECT_NE(nullptr, plugin->exports().create);
  EXPECT_NE(nullptr, plugin->exports().destroy);
  EXPECT_NE(nullptr, plugin->exports().offlineInfo);
}

// The recording of the waits needs each wait and sleep and each object made or closed: were one of
// these imports left as it was, a wait would go unrecorded or name an object closed long ago.
TEST(ProbedPlugin, RoutesTheDllsWaitsAndTheirObjectsThroughTheRecordingOnes) {
  auto loaded = probe_hooks::ProbedPlugin::Load(plugin_loader::PluginBesideProgram());
  ASSERT_TRUE(loaded) << loaded.error().what();
  const auto& plugin = *loaded;
  EXPECT_TRUE(plugin->waitsTraced()) << plugin->waitsUntraced();
  const HMODULE kernel = GetModuleHandleA("KERNEL32.dll");
  ASSERT_NE(nullptr, kernel);
  for (const char* name : {"CreateEventW", "CreateThread", "CloseHandle", "WaitForSingleObject", "Sleep"}) {
    SCOPED_TRACE(name);
    void** entry = plugin_loader::FindImportEntry(plugin->module(), "KERNEL32.dll", name);
    ASSERT_NE(nullptr, entry);
    // Checks only that the entry no longer holds KERNEL32's own function, not which function
    // replaced it.
    EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(kernel, name)), *entry);
  }
}

TEST(ProbedPlugin, SaysWhyADllCannotBeLoaded) {
  // Cuts the file name off by its length and keeps the separator: a 25-character path with a
  // 10-character name leaves the first 15. The path must therefore end in kPluginFileName.
  const std::string folder = plugin_loader::PluginBesideProgram().substr(
      0, plugin_loader::PluginBesideProgram().size() - std::string(plugin_loader::kPluginFileName).size());
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {folder + "no-such.dll", "cannot load " + folder + "no-such.dll: there is no such file"},
      {folder + "ksproxy.ax",
       folder + "ksproxy.ax lacks the export BdaExt_CreateInstance2: it is not a plug-in of this kind"},
      {folder.substr(0, folder.size() - 1),
       "cannot load " + folder.substr(0, folder.size() - 1) + ": it is a folder, not a DLL"},
  };
  for (const Case& c : cases) {
    auto loaded = probe_hooks::ProbedPlugin::Load(c.path);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(c.error, std::string(loaded.error().what()));
    EXPECT_EQ(tools::kExitBadInput, loaded.error().code());
  }
}

}  // namespace
