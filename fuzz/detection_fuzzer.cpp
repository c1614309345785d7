// Fuzz target: the driver's answers while an instance is created. The input builds a tuner filter:
// its pins (direction, the property-set query, every QuerySupported answer of both pin sets), the
// enumerator's faults, and the filter road's handle and driver (result, MAC bytes of any length,
// identity bytes). Whatever the answers, an instance that is refused or destroyed must leave every
// reference count, kernel handle and thread as it found them.
#include <fuzzer/FuzzedDataProvider.h>
#include <platform/native_hooks.h>

#include <cstdint>
#include <deque>

#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "fuzz_check.h"

namespace {

using fakes::FakeFilter;
using fakes::FakePin;
using fakes::FakePropertySet;

constexpr int kMaxPins = 3;
constexpr int kMaxMacBytes = 8;
constexpr DWORD kPropertiesAsked = 6;  // the five the plug-in asks, and one it does not
constexpr HRESULT kResults[] = {S_OK, S_FALSE, E_FAIL, E_NOTIMPL, E_NOINTERFACE};
constexpr DWORD kSupportValues[] = {0, KSPROPERTY_SUPPORT_GET, KSPROPERTY_SUPPORT_SET,
                                    KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET};
constexpr FakeFilter::EnumFault kFaults[] = {FakeFilter::EnumFault::None, FakeFilter::EnumFault::EnumPinsFails,
                                             FakeFilter::EnumFault::EnumPinsGivesNull, FakeFilter::EnumFault::NextFails,
                                             FakeFilter::EnumFault::NextGivesNull};

struct Pin {
  explicit Pin(PIN_DIRECTION direction) : pin(direction, &propertySet) {}
  FakePropertySet propertySet;
  FakePin pin;
};

void ScriptSupport(FuzzedDataProvider& input, FakePropertySet& propertySet, const GUID& set) {
  for (DWORD id = 0; id < kPropertiesAsked; ++id) {
    if (!input.ConsumeBool()) continue;  // unlisted: E_NOTIMPL
    const DWORD support = input.ConsumeBool() ? input.PickValueInArray(kSupportValues) : input.ConsumeIntegral<DWORD>();
    propertySet.SetSupport(set, id, support, input.PickValueInArray(kResults));
  }
}

// Each pin's direction, its answer to the property-set query and every QuerySupported answer of
// both of its sets, in the order the input gives them.
void AddPins(FuzzedDataProvider& input, FakeFilter& filter, std::deque<Pin>& pins) {
  const int pinCount = input.ConsumeIntegralInRange(0, kMaxPins);
  for (int i = 0; i < pinCount; ++i) {
    Pin& pin = pins.emplace_back(input.ConsumeBool() ? PINDIR_INPUT : PINDIR_OUTPUT);
    pin.pin.SetDirectionResult(input.PickValueInArray(kResults));
    const HRESULT queryResult = input.PickValueInArray(kResults);
    pin.pin.SetPropertySetAnswer(queryResult, input.ConsumeBool());
    ScriptSupport(input, pin.propertySet, bdaext::KSPROPSETID_TunerExtA);
    ScriptSupport(input, pin.propertySet, bdaext::KSPROPSETID_TunerExtB);
    filter.AddPin(&pin.pin);
  }
}

// The filter road's driver: its result, whether it answers on failure, its MAC and identity bytes.
void ScriptDriver(FuzzedDataProvider& input, fakes::FakeFilterDriver& driver) {
  driver.SetResult(input.PickValueInArray(kResults));
  driver.SetAnswerOnFailure(input.ConsumeBool());
  if (input.ConsumeBool())
    driver.SetMac(input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, kMaxMacBytes)));
  if (input.ConsumeBool()) {
    const auto vendor = input.ConsumeIntegral<std::uint32_t>();
    const auto product = input.ConsumeIntegral<std::uint32_t>();
    const auto variant = input.ConsumeIntegral<std::uint8_t>();
    driver.SetIdentity(vendor, product, variant, input.ConsumeBytes<std::uint8_t>(3));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int handlesAtStart = native::OpenHandleCount();
  const int threadsAtStart = native::RunningThreadCount();

  fakes::FakeHost host;
  fakes::FakeFilterDriver driver;
  fakes::DeviceHandle device(&driver);
  fakes::FakeKsObject ksObject(device.get());
  FakeFilter filter;

  std::deque<Pin> pins;  // built in place: the fakes neither move nor copy
  AddPins(input, filter, pins);
  filter.SetEnumFault(input.PickValueInArray(kFaults));

  if (input.ConsumeBool()) filter.SetKsObject(&ksObject);
  const HANDLE handles[] = {device.get(), nullptr, INVALID_HANDLE_VALUE};
  ksObject.SetHandle(input.PickValueInArray(handles));
  ScriptDriver(input, driver);
  // Mostly without a worker, so that an input costs no thread; now and then with one, which then
  // switches the receiver on and off against the same answers.
  const bool withWorker = input.ConsumeIntegralInRange(0, 15) == 0;
  bdaext::DeviceKind kind = bdaext::DeviceKind::None;
  {
    if (!withWorker) native::FailNextThreadCreations(1);
    fuzz::Instance instance(BdaExt_CreateInstance2(input.ConsumeBool() ? &host : nullptr, nullptr, &filter));
    native::FailNextThreadCreations(0);
    if (instance) {
      kind = instance.get()->deviceKind();
      FUZZ_CHECK(kind != bdaext::DeviceKind::None);
    } else {
      // A refused filter holds nothing at all.
      FUZZ_CHECK(filter.referencesBack());
      FUZZ_CHECK(native::OpenHandleCount() == handlesAtStart + 1);  // the device handle alone
    }
  }
  // Every pin is the filter's, and so is the kernel object: one the filter does not offer, nobody can reach.
  FUZZ_CHECK(filter.referencesBack());
  FUZZ_CHECK(device.isOpen());  // borrowed, never closed by the plug-in
  FUZZ_CHECK(native::OpenHandleCount() == handlesAtStart + 1);
  FUZZ_CHECK(native::RunningThreadCount() == threadsAtStart);
  FUZZ_CHECK(host.commands().empty());
  return 0;
}
