// The vendor driver's private kernel-streaming property sets: identifiers, property numbers and the
// byte layout of every request and reply exchanged with it, on the pin road (IKsPropertySet of an
// input pin) and the filter road (KsSynchronousDeviceControl on the filter's handle). All multi-byte
// integers are little-endian, as the driver reads them.
#pragma once

#include <platform/platform.h>

#include <cstddef>
#include <cstdint>

namespace bdaext {

// ---- Property sets ------------------------------------------------------------------------------

// Pin road: all services of PinSetA devices. {FAA8F3E5-9022-D420-88EF-D9EB716F6EC9}
inline constexpr GUID KSPROPSETID_TunerExtA = {
    0xFAA8F3E5, 0x9022, 0xD420, {0x88, 0xEF, 0xD9, 0xEB, 0x71, 0x6F, 0x6E, 0xC9}};
// Pin road: all services of PinSetB devices. {16FAAC60-9022-D420-1520-D9EB716F6EC9}
inline constexpr GUID KSPROPSETID_TunerExtB = {
    0x16FAAC60, 0x9022, 0xD420, {0x15, 0x20, 0xD9, 0xEB, 0x71, 0x6F, 0x6E, 0xC9}};
// Filter road: DiSEqC message. {61AE2CDF-87E8-445C-8A07-356ED228FB4E}
inline constexpr GUID KSPROPSETID_FilterDiSEqC = {
    0x61AE2CDF, 0x87E8, 0x445C, {0x8A, 0x07, 0x35, 0x6E, 0xD2, 0x28, 0xFB, 0x4E}};
// Filter road: the device's 6-byte MAC address. {0334D58A-0C4F-40AA-AB21-4459C3F1655A}
inline constexpr GUID KSPROPSETID_FilterMac = {
    0x0334D58A, 0x0C4F, 0x40AA, {0xAB, 0x21, 0x44, 0x59, 0xC3, 0xF1, 0x65, 0x5A}};
// Filter road: vendor and product identity. {09B56175-4423-47BA-8285-DD6A70BF084B}
inline constexpr GUID KSPROPSETID_FilterDeviceId = {
    0x09B56175, 0x4423, 0x47BA, {0x82, 0x85, 0xDD, 0x6A, 0x70, 0xBF, 0x08, 0x4B}};
// Filter road: last remote-control code. {DC0A8DCA-2C9C-45D5-81F9-DDB3F2BA7EA6}
inline constexpr GUID KSPROPSETID_FilterRemote = {
    0xDC0A8DCA, 0x2C9C, 0x45D5, {0x81, 0xF9, 0xDD, 0xB3, 0xF2, 0xBA, 0x7E, 0xA6}};

// ---- Pin road: the five properties of both TunerExt sets -----------------------------------------

enum TunerExtProperty : DWORD {
  TUNEREXT_PROP0 = 0,
  TUNEREXT_PROP1 = 1,
  TUNEREXT_DISEQC = 2,
  TUNEREXT_REMOTE_CODE = 3,
  TUNEREXT_REMOTE_CONTROL = 4,
};

// A pin qualifies only when QuerySupported reports exactly these values, asked in this order.
struct RequiredSupport {
  TunerExtProperty id;
  DWORD support;
};
inline constexpr RequiredSupport kTunerExtRequiredSupport[] = {
    {TUNEREXT_DISEQC, KSPROPERTY_SUPPORT_SET},         {TUNEREXT_PROP0, KSPROPERTY_SUPPORT_SET},
    {TUNEREXT_PROP1, KSPROPERTY_SUPPORT_GET},          {TUNEREXT_REMOTE_CODE, KSPROPERTY_SUPPORT_GET},
    {TUNEREXT_REMOTE_CONTROL, KSPROPERTY_SUPPORT_SET},
};

// Instance data the driver expects with each request: all zero, of these lengths.
inline constexpr DWORD kTunerExtDiSEqCInstanceLength = 32;
inline constexpr DWORD kTunerExtRemoteCodeInstanceLength = 24;

// TUNEREXT_REMOTE_CONTROL: the same single byte is passed as instance data and as value.
enum TunerExtRemoteControl : BYTE {
  kRemoteReceptionStart = 1,
  kRemoteReceptionStop = 2,
};

#pragma pack(push, 1)

inline constexpr std::size_t kTunerExtDiSEqCMessageCapacity = 151;

// Value of a TUNEREXT_DISEQC set request.
struct TunerExtDiSEqCBuffer {
  BYTE message[kTunerExtDiSEqCMessageCapacity];
  BYTE length;
  std::uint32_t lastTransmission;  // 1 on the last transmission of a command, else 0
  BYTE reserved[4];
};
static_assert(sizeof(TunerExtDiSEqCBuffer) == 160, "TUNEREXT_DISEQC value is 160 bytes");
static_assert(offsetof(TunerExtDiSEqCBuffer, message) == 0, "message at 0");
static_assert(offsetof(TunerExtDiSEqCBuffer, length) == 151, "length at 151");
static_assert(offsetof(TunerExtDiSEqCBuffer, lastTransmission) == 152, "last-transmission word at 152");
static_assert(offsetof(TunerExtDiSEqCBuffer, reserved) == 156, "zero tail at 156");

// Value of a TUNEREXT_REMOTE_CODE get request.
struct TunerExtRemoteValue {
  std::uint32_t reserved;  // not interpreted
  std::uint32_t code;
};
static_assert(sizeof(TunerExtRemoteValue) == 8, "TUNEREXT_REMOTE_CODE value is 8 bytes");
static_assert(offsetof(TunerExtRemoteValue, code) == 4, "key code in the second word");

inline constexpr std::uint32_t kTunerExtNoKey = 0xFFFF;
inline constexpr std::uint32_t kTunerExtKeyHeld = 0x10000;

// ---- Filter road ---------------------------------------------------------------------------------

// Input of the three filter read requests, shaped like KSPROPERTY (Id 0, Flags 0: the driver
// expects zero, not KSPROPERTY_TYPE_GET).
struct FilterRequestHeader {
  GUID set;
  std::uint32_t id;
  std::uint32_t flags;
};
static_assert(sizeof(FilterRequestHeader) == 24, "filter read request is 24 bytes");
static_assert(offsetof(FilterRequestHeader, set) == 0, "set at 0");
static_assert(offsetof(FilterRequestHeader, id) == 16, "Id at 16");
static_assert(offsetof(FilterRequestHeader, flags) == 20, "Flags at 20");

inline constexpr std::size_t kFilterMacLength = 6;

struct FilterMacAddress {
  BYTE bytes[kFilterMacLength];  // in transmission order
};
static_assert(sizeof(FilterMacAddress) == 6, "MAC reply is 6 bytes");

struct FilterDeviceIdentity {
  std::uint32_t vendorId;
  std::uint32_t productId;
  BYTE variant;
  BYTE unexamined[3];
};
static_assert(sizeof(FilterDeviceIdentity) == 12, "identity reply is 12 bytes");
static_assert(offsetof(FilterDeviceIdentity, productId) == 4, "product at 4");
static_assert(offsetof(FilterDeviceIdentity, variant) == 8, "variant at 8");

// Reply of the remote read request; the value preset before each call, and the two no-key values.
using FilterRemoteCode = std::int32_t;
static_assert(sizeof(FilterRemoteCode) == 4, "remote reply is 4 bytes");
inline constexpr FilterRemoteCode kFilterRemotePreset = 0xFF;
inline constexpr FilterRemoteCode kFilterRemoteNoKey = 0xFF;
inline constexpr FilterRemoteCode kFilterRemoteNoKeyAlt = -18;  // 0xFFFFFFEE

inline constexpr std::size_t kFilterDiSEqCMessageCapacity = 256;

// Input of the filter DiSEqC request (no output buffer). Not KSPROPERTY-shaped: the driver reads the
// message where KSPROPERTY would hold Id and Flags.
struct FilterDiSEqCRequest {
  GUID set;
  BYTE message[kFilterDiSEqCMessageCapacity];
  std::uint32_t length;
};
static_assert(sizeof(FilterDiSEqCRequest) == 276, "filter DiSEqC request is 276 bytes");
static_assert(offsetof(FilterDiSEqCRequest, message) == 16, "message at 16");
static_assert(offsetof(FilterDiSEqCRequest, length) == 272, "length at 272");

#pragma pack(pop)

}  // namespace bdaext
