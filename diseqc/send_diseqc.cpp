// DiSEqC transmission: the host's command sent `count` times by the road detection chose, with the
// pause between transmissions, and a leading 0xE0 turned into the repeat framing byte 0xE1 in the
// host's record after each one. Buffers live on the stack; nothing is allocated.
#include <cstring>

#include "device/property_sets.h"
#include "diseqc/pause.h"
#include "plugin/ext_api_orlisk.h"

namespace bdaext {
namespace {

constexpr std::uint8_t kFramingFirst = 0xE0;   // command from master, no reply, first transmission
constexpr std::uint8_t kFramingRepeat = 0xE1;  // the same, repeated transmission

}  // namespace

bool CExtApiOrlisk::SendDiSEqC(DiSEqCCommand* command) {
  if (command == nullptr) return false;
  const std::int32_t length = command->length;
  // The record holds 12 message bytes. A longer length is refused rather than clamped: a truncated
  // command to a positioner is worse than none.
  if (length <= 0 || length > static_cast<std::int32_t>(kDiSEqCCommandMessageCapacity)) return false;
  const auto messageLength = static_cast<std::uint8_t>(length);
  const std::int32_t count = command->count;
  const std::int32_t pauseMs = command->pauseMs;

  bool result = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const bool last = i == count - 1;
    // The message is taken from the record anew each time, so repetitions carry the rewritten byte.
    switch (m_nDeviceKind) {
      case DeviceKind::PinSetA:
        result = TransmitOnPin(KSPROPSETID_TunerExtA, command->message, messageLength, last) || result;
        break;
      case DeviceKind::PinSetB:
        result = TransmitOnPin(KSPROPSETID_TunerExtB, command->message, messageLength, last) || result;
        break;
      case DeviceKind::FilterIoctl:
        result = SendFilterDiSEqC(command->message, messageLength) == S_OK || result;
        break;
      case DeviceKind::None:
        break;
    }
    // Callers may rely on the rewrite after the last transmission too.
    if (command->message[0] == kFramingFirst) command->message[0] = kFramingRepeat;
    if (!last) PauseAtLeast(pauseMs);
  }
  return result;
}

bool CExtApiOrlisk::TransmitOnPin(REFGUID set, const std::uint8_t* message, std::uint8_t length, bool last) {
  TunerExtDiSEqCBuffer buffer = {};
  std::memcpy(buffer.message, message, length);
  buffer.length = length;
  buffer.lastTransmission = last ? 1 : 0;
  BYTE instance[kTunerExtDiSEqCInstanceLength] = {};
  return m_pPropertySet->Set(set, TUNEREXT_DISEQC, instance, sizeof(instance), &buffer, sizeof(buffer)) == S_OK;
}

HRESULT CExtApiOrlisk::SendFilterDiSEqC(const std::uint8_t* message, std::uint32_t length) {
  if (m_hDevice == nullptr) return E_NOINTERFACE;
  if (length > kFilterDiSEqCMessageCapacity) return E_INVALIDARG;
  FilterDiSEqCRequest request = {};
  request.set = KSPROPSETID_FilterDiSEqC;
  std::memcpy(request.message, message, length);
  request.length = length;
  ULONG bytesReturned = 0;
  // The driver takes the request as input only: no output buffer.
  return KsSynchronousDeviceControl(m_hDevice, IOCTL_KS_PROPERTY, &request, sizeof(request), nullptr, 0,
                                    &bytesReturned);
}

}  // namespace bdaext
