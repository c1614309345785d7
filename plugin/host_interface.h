// What the host application defines of its plug-in interface: the information record, the interface
// with its eighteen virtual operations (the host calls them by vtable slot, so their order is part of
// the binary contract), the host callback, and the DiSEqC request record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bdaext {

#pragma pack(push, 1)

// The host's 33-byte information record; the host gives the fields their meaning.
struct BdaExtInfo {
  std::int32_t value0;
  std::int32_t value4;
  std::uint8_t flags[8];
  std::int32_t value16;
  std::int32_t value20;
  std::int32_t value24;
  std::uint8_t tail[5];
};
static_assert(sizeof(BdaExtInfo) == 33, "the host's record is 33 bytes, packed");
static_assert(offsetof(BdaExtInfo, value4) == 4, "layout");
static_assert(offsetof(BdaExtInfo, flags) == 8, "layout");
static_assert(offsetof(BdaExtInfo, value16) == 16, "layout");
static_assert(offsetof(BdaExtInfo, value20) == 20, "layout");
static_assert(offsetof(BdaExtInfo, value24) == 24, "layout");
static_assert(offsetof(BdaExtInfo, tail) == 28, "layout");

#pragma pack(pop)

// The values the interface's constructor writes.
inline constexpr BdaExtInfo kInterfaceDefaultInfo = {4, 1, {0, 1, 1, 0, 0, 0, 0, 0}, -1, 0, 100, {0, 0, 0, 0, 0}};
// The values this plug-in reports, with or without an instance.
inline constexpr BdaExtInfo kPluginInfo = {33, 0, {0, 1, 1, 1, 1, 0, 1, 1}, -1, 0, 0, {0, 0, 0, 0, 0}};

inline constexpr std::size_t kDiSEqCCommandMessageCapacity = 12;

// The host's DiSEqC request record (at least 72 bytes). The plug-in reads only the message, the
// length, the count and the pause, and writes only the first message byte; the rest is the host's.
struct DiSEqCCommand {
  std::uint8_t hostOwned0[4];
  std::uint8_t message[kDiSEqCCommandMessageCapacity];
  std::int32_t length;
  std::uint8_t hostOwned20[44];
  std::int32_t count;
  std::int32_t pauseMs;
};
static_assert(sizeof(DiSEqCCommand) == 72, "the host's DiSEqC record is 72 bytes");
static_assert(offsetof(DiSEqCCommand, message) == 4, "message at 4");
static_assert(offsetof(DiSEqCCommand, length) == 16, "length at 16");
static_assert(offsetof(DiSEqCCommand, count) == 64, "count at 64");
static_assert(offsetof(DiSEqCCommand, pauseMs) == 68, "pause at 68");

// The host's callback. The plug-in calls only its first operation and never adds or releases a
// reference: the host keeps it alive for as long as the instance exists.
class IBdaExtCallback {
 public:
  virtual void OnCommand(const char* name) = 0;

 protected:
  IBdaExtCallback() = default;
  IBdaExtCallback(const IBdaExtCallback&) = default;
  IBdaExtCallback& operator=(const IBdaExtCallback&) = default;
  ~IBdaExtCallback() = default;
};

// What the eighteenth operation does besides destroying: bit 0 of its flags frees the memory too.
inline constexpr unsigned int kDestroyAndFree = 1;

// The host's plug-in interface: the vtable pointer, then the record at offset 8. The host names only
// operations 1 (GetInfo) and 6 (SendDiSEqC); the others take arguments that the plug-in ignores,
// which the x64 calling convention lets it declare without parameters.
//
// The host is built by the Microsoft compiler, whose virtual destructor takes one slot: the scalar
// deleting destructor, called with the object and a flags word (bit 0: free the memory as well), and
// returning the object pointer. Another compiler lays a virtual destructor out differently (GCC gives
// it two slots), so the interface has no C++ virtual destructor at all: its eighteenth and last
// operation is that destructor, written out, and the C++ destructor is protected and non-virtual.
// The table then has the host's eighteen entries on every build.
class IBdaExtInterface {
 public:
  IBdaExtInterface() : m_info(kInterfaceDefaultInfo) {}
  IBdaExtInterface(const IBdaExtInterface&) = delete;
  IBdaExtInterface& operator=(const IBdaExtInterface&) = delete;

  virtual bool GetInfo(BdaExtInfo* info) = 0;  // slot 0
  virtual void Operation2() = 0;
  virtual void Operation3() = 0;
  virtual void Operation4() = 0;
  virtual bool Operation5() = 0;
  virtual bool SendDiSEqC(DiSEqCCommand* command) = 0;  // slot 5
  virtual bool Operation7() = 0;
  virtual bool Operation8() = 0;
  virtual bool Operation9() = 0;
  virtual bool Operation10() = 0;
  virtual bool Operation11() = 0;
  virtual bool Operation12() = 0;
  virtual void Operation13() = 0;
  virtual bool Operation14() = 0;
  virtual bool Operation15() = 0;
  virtual bool Operation16() = 0;
  virtual bool Operation17() = 0;
  // Slot 17, what a host's `delete` calls (with kDestroyAndFree): destroys the object, frees it when
  // `flags & kDestroyAndFree`, and returns the object pointer.
  virtual void* ScalarDeletingDestructor(unsigned int flags) = 0;

  BdaExtInfo m_info;

 protected:
  ~IBdaExtInterface() = default;
};

}  // namespace bdaext
