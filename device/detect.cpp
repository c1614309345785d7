// Detection: which road, if any, reaches the vendor's driver behind a tuner filter. Set A is tried on
// every input pin before set B; the filter's handle is the last road. Whatever a failed road obtained
// is released before the next is tried, so a rejected filter holds no references.
#include <platform/ks_ids.h>

#include "device/device_identity.h"
#include "device/filter_requests.h"
#include "device/property_sets.h"
#include "plugin/ext_api_orlisk.h"

namespace bdaext {

bool CExtApiOrlisk::Detect(IBaseFilter* filter) {
  if (FindPinPropertySet(KSPROPSETID_TunerExtA, filter)) {
    m_nDeviceKind = DeviceKind::PinSetA;
  } else if (FindPinPropertySet(KSPROPSETID_TunerExtB, filter)) {
    m_nDeviceKind = DeviceKind::PinSetB;
  } else if (OpenFilterDevice(filter)) {
    m_nDeviceKind = DeviceKind::FilterIoctl;
  } else {
    return false;
  }
  return true;
}

bool CExtApiOrlisk::FindPinPropertySet(REFGUID set, IBaseFilter* filter) {
  platform::ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.put())) || !pins) return false;

  platform::ComPtr<IPin> pin;
  while (pins->Next(1, pin.put(), nullptr) == S_OK) {
    // An enumerator that claims a pin but hands over none has nothing more to offer.
    if (!pin) break;

    PIN_DIRECTION direction = PINDIR_OUTPUT;
    if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_INPUT) continue;

    if (pin->QueryInterface(platform::kIidKsPropertySet, m_pPropertySet.put_void()) != S_OK) {
      m_pPropertySet.Forget();
      continue;
    }
    if (!m_pPropertySet) continue;

    // Every property is asked even after one has failed; the support variable carries over between
    // queries, as the driver's answers are read.
    DWORD support = 0;
    bool allPresent = true;
    for (const RequiredSupport& required : kTunerExtRequiredSupport) {
      const bool present =
          m_pPropertySet->QuerySupported(set, required.id, &support) == S_OK && support == required.support;
      allPresent = allPresent && present;
    }
    if (allPresent) return true;
    m_pPropertySet.Reset();
  }
  return false;
}

bool CExtApiOrlisk::OpenFilterDevice(IBaseFilter* filter) {
  if (filter->QueryInterface(platform::kIidKsObject, m_pKsObject.put_void()) != S_OK) {
    m_pKsObject.Forget();
    return false;
  }
  if (!m_pKsObject) return false;

  m_hDevice = m_pKsObject->KsGetObjectHandle();
  if (m_hDevice != nullptr && m_hDevice != INVALID_HANDLE_VALUE) {
    // The identity is asked only of a device whose MAC address is not one of ours.
    if (IsAcceptedMac(ReadFilterMac(m_hDevice)) || IsAcceptedIdentity(ReadFilterIdentity(m_hDevice))) return true;
  }

  m_hDevice = nullptr;
  m_pKsObject.Reset();
  return false;
}

}  // namespace bdaext
