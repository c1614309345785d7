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

  PinRemoteState state;
  while (WaitForNextPoll()) PollRemotePinSetOnce(set, state);

  control = kRemoteReceptionStop;
  m_pPropertySet->Set(set, TUNEREXT_REMOTE_CONTROL, &control, 1, &control, 1);
}

void CExtApiOrlisk::PollRemotePinSetOnce(REFGUID set, PinRemoteState& state) {
  BYTE instance[kTunerExtRemoteCodeInstanceLength] = {};
  DWORD bytesReturned = 0;  // never read
  const HRESULT hr = m_pPropertySet->Get(set, TUNEREXT_REMOTE_CODE, instance, sizeof(instance), &state.value,
                                         sizeof(state.value), &bytesReturned);
  const std::uint32_t code = state.value.code;
  // A failed read and a no-key report leave the repeat count as it is.
  if (hr != S_OK || code == kTunerExtNoKey) return;
  if (code == kTunerExtKeyHeld) {
    // Counting stops above the threshold: a key held for years must not overflow it.
    if (state.repeatCount <= kSwallowedKeyHeldReports) ++state.repeatCount;
    if (state.repeatCount <= kSwallowedKeyHeldReports) return;
  } else {
    state.repeatCount = 0;
    state.lastCode = static_cast<std::int32_t>(code);
  }
  DispatchRemoteKey(state.lastCode);
}

void CExtApiOrlisk::PollRemoteFilter() {
  while (WaitForNextPoll()) PollRemoteFilterOnce();
}

void CExtApiOrlisk::PollRemoteFilterOnce() {
  FilterRemoteCode code = kFilterRemotePreset;
  IssueFilterRead(m_hDevice, KSPROPSETID_FilterRemote, &code, sizeof(code));
  if (code == kFilterRemoteNoKey || code == kFilterRemoteNoKeyAlt) return;
  DispatchRemoteKey(code);
}

void CExtApiOrlisk::DispatchRemoteKey(std::int32_t code) {
  // Without a host callback the instance still serves DiSEqC; its key codes are dropped.
  if (m_pCallback == nullptr) return;
  const RemoteKey* key = FindRemoteKey(code);
  if (key != nullptr && key->name != nullptr) m_pCallback->OnCommand(key->name);
}

}  // namespace bdaext
