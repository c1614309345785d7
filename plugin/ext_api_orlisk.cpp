// Life of one instance: creation runs detection and starts the remote-control worker; destruction
// stops the worker and gives back the event, the thread handle and the open road's reference.
#include "plugin/ext_api_orlisk.h"

#include <new>

namespace bdaext {

CExtApiOrlisk::CExtApiOrlisk(IBdaExtCallback* callback) : m_pCallback(callback) {
  m_info = kPluginInfo;
  // Manual-reset, so that once signalled every later wait of the worker sees it too.
  m_hStopEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

CExtApiOrlisk* CExtApiOrlisk::Create(IBdaExtCallback* callback, IBaseFilter* filter) {
  auto* instance = new (std::nothrow) CExtApiOrlisk(callback);
  if (instance == nullptr) return nullptr;
  if (!instance->Open(filter)) {
    instance->ScalarDeletingDestructor(kDestroyAndFree);
    return nullptr;
  }
  return instance;
}

bool CExtApiOrlisk::Open(IBaseFilter* filter) {
  // Without its stop event the worker could neither pace its polls nor be stopped: refuse the
  // instance before anything reaches the driver.
  if (filter == nullptr || !m_hStopEvent) return false;
  ResetEvent(m_hStopEvent.get());
  if (!Detect(filter)) return false;
  // A worker that cannot start leaves an instance without remote control, which DiSEqC still serves.
  m_hThread.Reset(CreateThread(nullptr, 0, &CExtApiOrlisk::RemoteThreadProc, this, 0, &m_workerThreadId));
  return true;
}

void CExtApiOrlisk::Close() {
  switch (m_nDeviceKind) {
    case DeviceKind::PinSetA:
    case DeviceKind::PinSetB:
      m_pPropertySet.Reset();
      m_nDeviceKind = DeviceKind::None;
      break;
    case DeviceKind::FilterIoctl:
      m_pKsObject.Reset();
      m_nDeviceKind = DeviceKind::None;
      break;
    case DeviceKind::None:
      break;
  }
}

CExtApiOrlisk::~CExtApiOrlisk() {
  if (m_hStopEvent) SetEvent(m_hStopEvent.get());
  if (m_hThread) {
    if (GetCurrentThreadId() == m_workerThreadId) {
      // The host destroys the instance from inside OnCommand: waiting for the worker would be this
      // thread waiting for itself, for ever.
      EndWorkerFromItsOwnThread();
    } else {
      // On the pin road the worker switches the receiver off before it ends; the wait has no limit.
      WaitForSingleObject(m_hThread.get(), INFINITE);
    }
  }
  m_hThread.Close();
  m_hStopEvent.Close();
  Close();
  // Whatever reference is still held goes with the members.
}

void* CExtApiOrlisk::ScalarDeletingDestructor(unsigned int flags) {
  void* const memory = this;
  this->~CExtApiOrlisk();
  // Without the flag the caller keeps the memory, as after an explicit destructor call.
  if ((flags & kDestroyAndFree) != 0) ::operator delete(memory);
  return memory;
}

bool CExtApiOrlisk::GetInfo(BdaExtInfo* info) {
  if (info == nullptr) return false;
  *info = m_info;
  return true;
}

bool CExtApiOrlisk::ReturnFalse() { return false; }

void CExtApiOrlisk::DoNothing() {}

}  // namespace bdaext
