// CExtApiOrlisk: the plug-in's one class, the host interface for one tuner filter. Its operations are
// implemented by subsystem: lifecycle here, detection in device/, DiSEqC in diseqc/, the remote-control
// worker in remote/.
#pragma once

#include <platform/com_ptr.h>
#include <platform/platform.h>
#include <platform/unique_handle.h>

#include <cstdint>

#include "device/property_sets.h"
#include "plugin/host_interface.h"

namespace bdaext {

// The road to the driver that detection chose.
enum class DeviceKind : std::int32_t {
  None = 0,
  PinSetA = 1,
  PinSetB = 2,
  FilterIoctl = 3,
};

class CExtApiOrlisk final : public IBdaExtInterface {
 public:
  // Runs detection on the filter; null when the filter is not one this plug-in can drive.
  static CExtApiOrlisk* Create(IBdaExtCallback* callback, IBaseFilter* filter);

  CExtApiOrlisk(const CExtApiOrlisk&) = delete;
  CExtApiOrlisk& operator=(const CExtApiOrlisk&) = delete;

  bool GetInfo(BdaExtInfo* info) override;
  bool SendDiSEqC(DiSEqCCommand* command) override;
  // The only way an instance ends: the host's `delete`, BdaExt_DestroyInstance and a refused
  // creation all come here with kDestroyAndFree.
  void* ScalarDeletingDestructor(unsigned int flags) override;

  // The fifteen operations this plug-in does not offer share two bodies.
  void Operation2() override { DoNothing(); }
  void Operation3() override { DoNothing(); }
  void Operation4() override { DoNothing(); }
  bool Operation5() override { return ReturnFalse(); }
  bool Operation7() override { return ReturnFalse(); }
  bool Operation8() override { return ReturnFalse(); }
  bool Operation9() override { return ReturnFalse(); }
  bool Operation10() override { return ReturnFalse(); }
  bool Operation11() override { return ReturnFalse(); }
  bool Operation12() override { return ReturnFalse(); }
  void Operation13() override { DoNothing(); }
  bool Operation14() override { return ReturnFalse(); }
  bool Operation15() override { return ReturnFalse(); }
  bool Operation16() override { return ReturnFalse(); }
  bool Operation17() override { return ReturnFalse(); }

  DeviceKind deviceKind() const { return m_nDeviceKind; }

 private:
  // A benchmark times one poll alone and a fuzzer serves one report to each: they reach the polls
  // through this seam (remote/remote_poll_seam.h), which nothing of the plug-in includes.
  friend class RemotePollSeam;

  explicit CExtApiOrlisk(IBdaExtCallback* callback);
  // Stops the worker and gives everything back; run only by ScalarDeletingDestructor.
  ~CExtApiOrlisk();

  static bool ReturnFalse();
  static void DoNothing();

  // Lifecycle.
  bool Open(IBaseFilter* filter);
  void Close();

  // Detection: sets m_nDeviceKind with the one road it keeps open.
  bool Detect(IBaseFilter* filter);
  bool FindPinPropertySet(REFGUID set, IBaseFilter* filter);
  bool OpenFilterDevice(IBaseFilter* filter);

  // DiSEqC.
  bool TransmitOnPin(REFGUID set, const std::uint8_t* message, std::uint8_t length, bool last);
  HRESULT SendFilterDiSEqC(const std::uint8_t* message, std::uint32_t length);

  // Remote-control worker.
  // The pin road worker's own state, kept across polls.
  struct PinRemoteState {
    TunerExtRemoteValue value = {1, 1};  // the first word is not reset between polls; the code is, to no key
    std::int32_t repeatCount = 0;
    std::int32_t lastCode = 0;
  };
  // One poll of the worker, with its dispatch.
  void PollRemotePinSetOnce(REFGUID set, PinRemoteState& state);
  void PollRemoteFilterOnce();
  // What the worker keeps on its own stack rather than in the instance: a destruction run by the
  // host from inside OnCommand marks it, so that the worker, once OnCommand returns, knows the
  // instance is gone without reading it.
  struct WorkerFrame {
    bool instanceEnded = false;
    const GUID* receiverSet = nullptr;  // pin road: the set the receiver was switched on with
  };
  static DWORD WINAPI RemoteThreadProc(LPVOID parameter);
  void PollRemotePinSet(REFGUID set, WorkerFrame& frame);
  void PollRemoteFilter(const WorkerFrame& frame);
  void DispatchRemoteKey(std::int32_t code);
  // Waits up to one poll period on the stop event; false once the worker is to stop.
  bool WaitForNextPoll();
  void StopRemoteReception(REFGUID set);
  // Destruction on the worker's own thread, from inside OnCommand: what the worker would do on its
  // way out is done here, and the worker is told to leave without touching the instance again.
  void EndWorkerFromItsOwnThread();

  IBdaExtCallback* m_pCallback;                     // borrowed from the host
  platform::ComPtr<IKsPropertySet> m_pPropertySet;  // pin road
  platform::ComPtr<IKsObject> m_pKsObject;          // filter road
  platform::UniqueHandle m_hStopEvent;
  HANDLE m_hDevice = nullptr;  // borrowed from the filter, never closed here
  DeviceKind m_nDeviceKind = DeviceKind::None;
  platform::UniqueHandle m_hThread;
  // Tells destruction whether it runs on the worker; the open thread handle keeps the identifier
  // from being given to another thread.
  DWORD m_workerThreadId = 0;
  WorkerFrame* m_pWorkerFrame = nullptr;  // on the worker's stack; read only on the worker's thread
};

}  // namespace bdaext
