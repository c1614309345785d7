// The Win32, COM and kernel-streaming subset that the plug-in uses, for the Linux build.
// Written from what the plug-in needs, with the platform's semantics: manual-reset and auto-reset
// events, waits that time out, thread handles that can be waited on, and KsSynchronousDeviceControl,
// which hands the request to a device object that a test registered for a handle
// (see native_hooks.h).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Basic types --------------------------------------------------------------------------------

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using HRESULT = std::int32_t;
using SIZE_T = std::size_t;
using LPVOID = void*;
using PVOID = void*;
using PULONG = ULONG*;
using LPDWORD = DWORD*;
using LPCWSTR = const wchar_t*;
using HANDLE = void*;
using HMODULE = void*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

#define WINAPI
#define STDMETHODCALLTYPE

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

union LARGE_INTEGER {
  std::int64_t QuadPart;
};

// ---- Results ------------------------------------------------------------------------------------

constexpr HRESULT MakeHresult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001U);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002U);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003U);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005U);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000EU);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057U);
constexpr HRESULT E_HANDLE = MakeHresult(0x80070006U);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// ---- GUIDs (16 bytes, the registry's mixed-endian layout) ---------------------------------------

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");

using IID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;

bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// ---- Kernel objects and threads -----------------------------------------------------------------

// Not a valid pointer: (HANDLE)-1, as on the platform.
inline HANDLE InvalidHandleValue() {
  return reinterpret_cast<HANDLE>(~std::uintptr_t{0});  // NOLINT(performance-no-int-to-ptr): the value is the point
}
#define INVALID_HANDLE_VALUE (InvalidHandleValue())

constexpr DWORD INFINITE = 0xFFFFFFFFU;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000U;
constexpr DWORD WAIT_ABANDONED = 0x00000080U;
constexpr DWORD WAIT_TIMEOUT = 0x00000102U;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFU;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
BOOL CloseHandle(HANDLE handle);
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// ---- Modules ----------------------------------------------------------------------------------

// The Linux build has one module, the plug-in's: any address names it.
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
// Gives back one reference to `module` and ends the calling thread, which must be one that
// CreateThread started; its stack is left as ExitThread leaves it, without unwinding.
[[noreturn]] void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);

// ---- COM and DirectShow -------------------------------------------------------------------------

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  IUnknown() = default;
  IUnknown(const IUnknown&) = default;
  IUnknown& operator=(const IUnknown&) = default;
  ~IUnknown() = default;
};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

struct IPin : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) = 0;
};

struct IEnumPins : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
};

struct IBaseFilter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) = 0;
};

// ---- Kernel streaming ---------------------------------------------------------------------------

constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

// CTL_CODE(FILE_DEVICE_KS, 0x000, METHOD_NEITHER, FILE_ANY_ACCESS)
constexpr ULONG IOCTL_KS_PROPERTY = 0x002F0003U;

struct IKsPropertySet : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength,
                                        LPVOID propertyData, DWORD dataLength) = 0;
  virtual HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength,
                                        LPVOID propertyData, DWORD dataLength, DWORD* bytesReturned) = 0;
  virtual HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) = 0;
};

struct IKsObject : IUnknown {
  virtual HANDLE STDMETHODCALLTYPE KsGetObjectHandle() = 0;
};

HRESULT KsSynchronousDeviceControl(HANDLE handle, ULONG ioControl, PVOID inBuffer, ULONG inLength, PVOID outBuffer,
                                   ULONG outLength, PULONG bytesReturned);
