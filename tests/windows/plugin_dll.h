// The plug-in as a host built by another compiler sees it: BdaExtOrlisk.dll loaded with LoadLibrary,
// its exports found by name and by ordinal, and the interface called through its vtable by slot
// index, with the information record read at its fixed offset. Nothing here knows the plug-in's class.
#pragma once

#include <platform/platform.h>

#include <cstddef>
#include <cstdint>

#include "plugin/host_interface.h"  // the host's record layouts and callback only

namespace wine_test {

using bdaext::BdaExtInfo;
using bdaext::DiSEqCCommand;

// The exports as a host declares them; the instance is opaque to it.
using CreateInstanceFn = void* (*)(bdaext::IBdaExtCallback* callback, void* reserved, IBaseFilter* filter);
using DestroyInstanceFn = void (*)(void* instance);
using GetOfflineInfoFn = bool (*)(void* reserved, BdaExtInfo* info);

inline constexpr const char* kDllName = "BdaExtOrlisk.dll";
inline constexpr WORD kCreateOrdinal = 1;
inline constexpr WORD kDestroyOrdinal = 2;
inline constexpr WORD kOfflineInfoOrdinal = 3;

struct Exports {
  CreateInstanceFn create = nullptr;
  DestroyInstanceFn destroy = nullptr;
  GetOfflineInfoFn offlineInfo = nullptr;
};

// The DLL, loaded once for the whole program from the program's own folder.
HMODULE PluginModule();
Exports ExportsByName();
Exports ExportsByOrdinal();

// The interface's slots: 0 GetInfo, 5 SendDiSEqC; the fifteen others do nothing or answer false.
inline constexpr int kGetInfoSlot = 0;
inline constexpr int kSendDiSEqCSlot = 5;
inline constexpr int kVoidSlots[] = {1, 2, 3, 12};
inline constexpr int kFalseSlots[] = {4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16};
// The information record follows the vtable pointer.
inline constexpr std::size_t kRecordOffset = 8;

// One instance, created through the export by name and destroyed through the export by ordinal.
class Instance {
 public:
  Instance(bdaext::IBdaExtCallback* host, IBaseFilter* filter);
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance() { Destroy(); }

  explicit operator bool() const { return object_ != nullptr; }
  void Destroy();

  bool GetInfo(BdaExtInfo* info) const;
  bool SendDiSEqC(DiSEqCCommand* command) const;
  void CallVoidSlot(int slot) const;
  bool CallFalseSlot(int slot) const;
  const void* object() const { return object_; }
  const std::uint8_t* record() const { return static_cast<const std::uint8_t*>(object_) + kRecordOffset; }

 private:
  void* Slot(int slot) const { return (*static_cast<void* const* const*>(object_))[slot]; }

  void* object_ = nullptr;
};

}  // namespace wine_test
