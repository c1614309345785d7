// What the fakes record of each request: the request with the driver's answer as the tools take it
// (tools/driver_request: the value or output as the driver left it, the result, the support and the
// bytes returned), beside how the plug-in handed it over (the buffer as it came, its length, the
// instance data). A test that reads the answer from the record must find what the plug-in was given.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "device/property_sets.h"
#include "fakes/bytes.h"
#include "fakes/fake_filter_driver.h"
#include "fakes/fake_property_set.h"
#include "fakes/native/tuners.h"

namespace {

using fakes::Bytes;
using Kind = tools::DriverRequest::Kind;

constexpr std::uint8_t kPreset = 0xAA;
constexpr std::uint32_t kCode = 0x44332211;

TEST(FakeReceivedRequests, APinReadKeepsTheValueAsItCameAndAsTheDriverLeftIt) {
  struct Case {
    const char* what;
    fakes::RemoteReport report;
    Bytes left;  // the value as the driver left it
    DWORD returned;
  };
  const Case cases[] = {
      {"answered", {S_OK, kCode}, {kPreset, kPreset, kPreset, kPreset, 0x11, 0x22, 0x33, 0x44}, 8},
      {"answered short", {S_OK, kCode, 5}, {kPreset, kPreset, kPreset, kPreset, 0x11, kPreset, kPreset, kPreset}, 5},
      {"failed", {E_FAIL, kCode}, Bytes(8, kPreset), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakePropertySet pin;
    pin.ScriptRemote({c.report});
    Bytes instance(24, 0);
    Bytes value(8, kPreset);
    DWORD returned = 0;
    EXPECT_EQ(c.report.result, pin.Get(bdaext::KSPROPSETID_TunerExtB, bdaext::TUNEREXT_REMOTE_CODE, instance.data(), 24,
                                       value.data(), 8, &returned));
    const auto reads = pin.requests(Kind::Get, bdaext::TUNEREXT_REMOTE_CODE);
    ASSERT_EQ(1u, reads.size());
    const fakes::ReceivedRequest& read = reads[0];
    EXPECT_TRUE(read.set == bdaext::KSPROPSETID_TunerExtB);
    EXPECT_EQ(tools::kUnknownPin, read.pin);
    EXPECT_EQ(24u, read.instanceLength);
    EXPECT_EQ(Bytes(8, kPreset), read.before);
    EXPECT_EQ(c.left, read.answer);
    EXPECT_EQ(value, read.answer);
    EXPECT_EQ(c.returned, read.bytesReturned);
    EXPECT_EQ(c.report.result, read.result);
    EXPECT_EQ(8u, read.length);
    EXPECT_FALSE(read.sameBuffer);
  }
}

TEST(FakeReceivedRequests, ASetAndAQueryKeepWhatTheDriverAnswered) {
  fakes::FakePropertySet pin;
  pin.SetSupport(bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_DISEQC, KSPROPERTY_SUPPORT_SET, S_FALSE);
  pin.SetResultFor(bdaext::TUNEREXT_DISEQC, E_INVALIDARG);
  DWORD support = 0;
  EXPECT_EQ(S_FALSE, pin.QuerySupported(bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_DISEQC, &support));
  EXPECT_EQ(E_NOTIMPL, pin.QuerySupported(bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_REMOTE_CODE, &support));
  Bytes message = {0xE0, 0x10, 0x38, 0xF0};
  EXPECT_EQ(E_INVALIDARG,
            pin.Set(bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_DISEQC, message.data(), 4, message.data(), 4));

  const std::vector<fakes::ReceivedRequest> requests = pin.requests();
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ(Kind::QuerySupported, requests[0].kind);
  EXPECT_EQ(static_cast<DWORD>(KSPROPERTY_SUPPORT_SET), requests[0].support);
  EXPECT_EQ(S_FALSE, requests[0].result);
  EXPECT_EQ(0u, requests[1].support);
  EXPECT_EQ(E_NOTIMPL, requests[1].result);
  EXPECT_EQ(Kind::Set, requests[2].kind);
  EXPECT_EQ(message, requests[2].sent);
  EXPECT_EQ(message, requests[2].instance);
  EXPECT_TRUE(requests[2].sameBuffer);
  EXPECT_EQ(E_INVALIDARG, requests[2].result);
}

TEST(FakeReceivedRequests, AFilterRequestKeepsTheOutputAsItCameAndAsTheDriverLeftIt) {
  const std::vector<std::uint8_t> mac = {0x00, 0x18, 0xBD, 0x5A, 0x18, 0x4D};
  struct Case {
    const char* what;
    HRESULT result;
    ULONG preset;  // the bytes-returned variable as the plug-in handed it over
    Bytes left;
    ULONG returned;  // what the variable holds afterwards
  };
  const Case cases[] = {{"answered", S_OK, 0, mac, 6},
                        {"failed", E_FAIL, 0, Bytes(6, kPreset), 0},
                        {"failed, the variable preset", E_FAIL, 7, Bytes(6, kPreset), 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeFilterDriver driver;
    driver.SetMac(mac);
    driver.SetResult(c.result);
    bdaext::FilterRequestHeader header{bdaext::KSPROPSETID_FilterMac, 0, 0};
    Bytes output(6, kPreset);
    ULONG returned = c.preset;
    EXPECT_EQ(c.result, driver.Handle(IOCTL_KS_PROPERTY, &header, sizeof(header), output.data(), 6, &returned));
    const auto requests = driver.requests(bdaext::KSPROPSETID_FilterMac);
    ASSERT_EQ(1u, requests.size());
    const fakes::ReceivedRequest& read = requests[0];
    EXPECT_EQ(Kind::DeviceControl, read.kind);
    EXPECT_EQ(static_cast<ULONG>(IOCTL_KS_PROPERTY), read.ioControl);
    EXPECT_EQ(fakes::BytesOf(header), read.sent);
    EXPECT_EQ(Bytes(6, kPreset), read.before);
    EXPECT_EQ(c.left, read.answer);
    EXPECT_EQ(c.returned, read.bytesReturned);
    EXPECT_EQ(c.result, read.result);
    EXPECT_EQ(c.preset == 0, read.bytesReturnedZero);
    EXPECT_FALSE(read.bufferNull);
  }
}

// The one check that the plug-in gave back what it took: the filter, its pins, their property sets
// and its kernel object each back at the test's reference, none released below it, no enumerator
// left alive.
TEST(FakeReferences, ATunerIsBackOnlyWhenEveryOneOfItsObjectsIs) {
  struct Case {
    const char* what;
    // Leaves something behind; an enumerator it leaves alive is handed back to be released after.
    IEnumPins* (*leave)(fakes::FilterTuner& filter, fakes::PinTuner& pin);
    bool back;
  };
  const Case cases[] = {
      {"nothing kept", [](fakes::FilterTuner&, fakes::PinTuner&) -> IEnumPins* { return nullptr; }, true},
      {"the filter kept",
       [](fakes::FilterTuner& f, fakes::PinTuner&) -> IEnumPins* {
         f.filter.AddRef();
         return nullptr;
       },
       false},
      {"the kernel object kept",
       [](fakes::FilterTuner& f, fakes::PinTuner&) -> IEnumPins* {
         f.ksObject.AddRef();
         return nullptr;
       },
       false},
      {"a pin kept",
       [](fakes::FilterTuner&, fakes::PinTuner& p) -> IEnumPins* {
         p.pin.AddRef();
         return nullptr;
       },
       false},
      {"a property set kept",
       [](fakes::FilterTuner&, fakes::PinTuner& p) -> IEnumPins* {
         p.propertySet.AddRef();
         return nullptr;
       },
       false},
      {"a property set released once too often",
       [](fakes::FilterTuner&, fakes::PinTuner& p) -> IEnumPins* {
         p.propertySet.Release();
         return nullptr;
       },
       false},
      {"an enumerator left alive",
       [](fakes::FilterTuner&, fakes::PinTuner& p) -> IEnumPins* {
         IEnumPins* pins = nullptr;
         p.filter.EnumPins(&pins);
         p.filter.Release();  // the enumerator's reference on the filter, so that only the enumerator shows
         return pins;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FilterTuner filter;
    fakes::PinTuner pin(bdaext::KSPROPSETID_TunerExtA);
    IEnumPins* alive = c.leave(filter, pin);
    EXPECT_EQ(c.back, filter.refsAtStart() && pin.refsAtStart());
    if (alive != nullptr) {
      pin.filter.AddRef();
      alive->Release();
    }
  }
}

}  // namespace
