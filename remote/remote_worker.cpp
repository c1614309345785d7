// The remote-control worker: every poll period (100 ms) it asks the driver for the last key code and hands the
// host's command name for it to OnCommand, on this thread only. On the pin road it switches the
// receiver on first and off last, and thins the driver's key-held reports. Nothing is allocated in
// the loops. The host may destroy the instance from inside OnCommand: the worker then leaves without
// touching the instance again, and its last act gives back its reference on the plug-in's module.
#include "device/filter_requests.h"
#include "device/property_sets.h"
#include "plugin/ext_api_orlisk.h"
#include "remote/key_map.h"
#include "remote/poll_period.h"

namespace bdaext {
namespace {

// Key-held reports swallowed after a press before each further report repeats the key.
constexpr std::int32_t kSwallowedKeyHeldReports = 5;

}  // namespace

DWORD WINAPI CExtApiOrlisk::RemoteThreadProc(LPVOID parameter) {
  // The worker holds the plug-in's module while it runs: a host may destroy the instance from inside
  // OnCommand and free the plug-in before OnCommand returns, and this thread still has to get out of
  // the module's code. The reference goes back as the thread's very last act.
  // On failure the handle stays null and the thread simply returns at the end.
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&CExtApiOrlisk::RemoteThreadProc), &module);
  auto* self = static_cast<CExtApiOrlisk*>(parameter);
  WorkerFrame frame;
  // The instance points at the frame only while the frame lives: the worker clears the pointer on its
  // way out, or destruction from inside OnCommand does. GCC cannot see the second and takes the
  // pointer for one left dangling.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
  self->m_pWorkerFrame = &frame;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  switch (self->m_nDeviceKind) {
    case DeviceKind::PinSetA:
      self->PollRemotePinSet(KSPROPSETID_TunerExtA, frame);
      break;
    case DeviceKind::PinSetB:
      self->PollRemotePinSet(KSPROPSETID_TunerExtB, frame);
      break;
    case DeviceKind::FilterIoctl:
      self->PollRemoteFilter(frame);
      break;
    case DeviceKind::None:
      break;
  }
  // Once destroyed from inside OnCommand, the instance's memory is the host's again.
  if (!frame.instanceEnded) self->m_pWorkerFrame = nullptr;
  if (module != nullptr) FreeLibraryAndExitThread(module, 0);
  return 0;
}

void CExtApiOrlisk::EndWorkerFromItsOwnThread() {
  if (m_pWorkerFrame == nullptr) return;
  m_pWorkerFrame->instanceEnded = true;
  if (m_pWorkerFrame->receiverSet != nullptr) StopRemoteReception(*m_pWorkerFrame->receiverSet);
  m_pWorkerFrame = nullptr;
}

bool CExtApiOrlisk::WaitForNextPoll() {
  // Only a time-out means another poll: the stop event, and also a failed wait, end the worker
  // (a wait that fails at once would otherwise spin).
  return WaitForSingleObject(m_hStopEvent.get(), kRemotePollPeriodMs) == WAIT_TIMEOUT;
}

void CExtApiOrlisk::PollRemotePinSet(REFGUID set, WorkerFrame& frame) {
  // The driver expects the control byte as both the instance data and the value.
  BYTE control = kRemoteReceptionStart;
  if (m_pPropertySet->Set(set, TUNEREXT_REMOTE_CONTROL, &control, 1, &control, 1) != S_OK) return;
  frame.receiverSet = &set;

  PinRemoteState state;
  while (WaitForNextPoll()) {
    PollRemotePinSetOnce(set, state);
    // Destroyed from inside OnCommand: the receiver was switched off there.
    if (frame.instanceEnded) return;
  }
  StopRemoteReception(set);
}

void CExtApiOrlisk::StopRemoteReception(REFGUID set) {
  BYTE control = kRemoteReceptionStop;
  m_pPropertySet->Set(set, TUNEREXT_REMOTE_CONTROL, &control, 1, &control, 1);
}

void CExtApiOrlisk::PollRemotePinSetOnce(REFGUID set, PinRemoteState& state) {
  BYTE instance[kTunerExtRemoteCodeInstanceLength] = {};
  DWORD bytesReturned = 0;  // never read: a driver may write the value without reporting its length
  // A driver may answer S_OK without writing the value; the code word would then still hold the last
  // key (or the initial 1, "Down") and hand it to the host again. Preset as no key, as the filter road
  // presets its output; the first word is left as it is.
  state.value.code = kTunerExtNoKey;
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

void CExtApiOrlisk::PollRemoteFilter(const WorkerFrame& frame) {
  while (WaitForNextPoll()) {
    PollRemoteFilterOnce();
    if (frame.instanceEnded) return;
  }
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
