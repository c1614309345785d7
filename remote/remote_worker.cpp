// The remote-control worker: every 100 ms it asks the driver for the last key code and hands the
// host's command name for it to OnCommand, on this thread only. On the pin road it switches the
// receiver on first and off last, and thins the driver's key-held reports. Nothing is allocated in
// the loops.
#include "device/filter_requests.h"
#include "device/property_sets.h"
#include "plugin/ext_api_orlisk.h"
#include "remote/key_map.h"

namespace bdaext {
namespace {

constexpr DWORD kRemotePollPeriodMs = 100;
// Key-held reports swallowed after a press before each further report repeats the key.
constexpr std::int32_t kSwallowedKeyHeldReports = 5;

}  // namespace

DWORD WINAPI CExtApiOrlisk::RemoteThreadProc(LPVOID parameter) {
  auto* self = static_cast<CExtApiOrlisk*>(parameter);
  switch (self->m_nDeviceKind) {
    case DeviceKind::PinSetA:
      self->PollRemotePinSet(KSPROPSETID_TunerExtA);
      break;
    case DeviceKind::PinSetB:
      self->PollRemotePinSet(KSPROPSETID_TunerExtB);
      break;
    case DeviceKind::FilterIoctl:
      self->PollRemoteFilter();
      break;
    case DeviceKind::None:
      break;
  }
  return 0;
}

bool CExtApiOrlisk::WaitForNextPoll() {
  // Only a time-out means another poll: the stop event, and also a failed wait, end the worker
  // (a wait that fails at once would otherwise spin).
  return WaitForSingleObject(m_hStopEvent.get(), kRemotePollPeriodMs) == WAIT_TIMEOUT;
}

void CExtApiOrlisk::PollRemotePinSet(REFGUID set) {
  // The driver expects the control byte as both the instance data and the value.
  BYTE control = kRemoteReceptionStart;
  if (m_pPropertySet->Set(set, TUNEREXT_REMOTE_CONTROL, &control, 1, &control, 1) != S_OK) return;

  TunerExtRemoteValue value = {1, 1};  // not reset between polls
  std::int32_t repeatCount = 0;
  std::int32_t lastCode = 0;
  while (WaitForNextPoll()) {
    BYTE instance[kTunerExtRemoteCodeInstanceLength] = {};
    DWORD bytesReturned = 0;
    const HRESULT hr = m_pPropertySet->Get(set, TUNEREXT_REMOTE_CODE, instance, sizeof(instance), &value, sizeof(value),
                                           &bytesReturned);
    const std::uint32_t code = value.code;
    if (hr != S_OK || code == kTunerExtNoKey) continue;
    if (code == kTunerExtKeyHeld) {
      // Counting stops above the threshold: a key held for years must not overflow it.
      if (repeatCount <= kSwallowedKeyHeldReports) ++repeatCount;
      if (repeatCount <= kSwallowedKeyHeldReports) continue;
    } else {
      repeatCount = 0;
      lastCode = static_cast<std::int32_t>(code);
    }
    DispatchRemoteKey(lastCode);
  }

  control = kRemoteReceptionStop;
  m_pPropertySet->Set(set, TUNEREXT_REMOTE_CONTROL, &control, 1, &control, 1);
}

void CExtApiOrlisk::PollRemoteFilter() {
  while (WaitForNextPoll()) {
    FilterRemoteCode code = kFilterRemotePreset;
    IssueFilterRead(m_hDevice, KSPROPSETID_FilterRemote, &code, sizeof(code));
    if (code == kFilterRemoteNoKey || code == kFilterRemoteNoKeyAlt) continue;
    DispatchRemoteKey(code);
  }
}

void CExtApiOrlisk::DispatchRemoteKey(std::int32_t code) {
  // Without a host callback the instance still serves DiSEqC; its key codes are dropped.
  if (m_pCallback == nullptr) return;
  const RemoteKey* key = FindRemoteKey(code);
  if (key != nullptr && key->name != nullptr) m_pCallback->OnCommand(key->name);
}

}  // namespace bdaext
