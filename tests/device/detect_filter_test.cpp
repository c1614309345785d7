// Detection on the filter road: the MAC and identity requests as the driver receives them, and which
// devices are accepted.
#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <vector>

#include "device/property_sets.h"
#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "mac_cases.h"
#include "plugin/exports.h"
#include "plugin/ext_api_orlisk.h"
#include "tests/support/destroy.h"

namespace {

using bdaext::DeviceKind;
using fakes::Bytes;
using fakes::ReceivedRequest;

// Runs one whole creation and destruction against the tuner and returns the verdict. The leak
// checks hold for both outcomes: a refused instance was already destroyed inside Create, an
// accepted one is destroyed here while the host, its callback, is still in scope.
bool Accepted(fakes::FilterTuner& tuner) {
  fakes::FakeHost host;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  const bool accepted = instance != nullptr;
  if (accepted) {
    // The cast relies on BdaExt_CreateInstance2 returning what CExtApiOrlisk::Create made. The
    // check is non-fatal, so a wrong road still reaches the destruction below.
    EXPECT_EQ(DeviceKind::FilterIoctl, static_cast<bdaext::CExtApiOrlisk*>(instance)->deviceKind());
  }
  // Comes before the checks because an accepted instance keeps its IKsObject reference until it is
  // destroyed; after a refusal the pointer passed is null.
  fakes::DestroyWithinBound(instance);
  EXPECT_TRUE(tuner.refsAtStart());
  // The plug-in borrows the device handle from the filter, so it must still be open once the
  // instance is gone.
  EXPECT_TRUE(tuner.handle.isOpen());
  return accepted;
}

// The request header expected at the driver: the 16 bytes of the GUID, which resize extends with 8
// zero bytes to 24.
Bytes Header(const GUID& set) {
  Bytes bytes = fakes::GuidBytes(set);
  bytes.resize(24, 0);  // Id 0, Flags 0
  return bytes;
}

TEST(DetectFilter, MacRangesAreInclusive) {
  for (const detect_test::MacCase& c : detect_test::kMacCases) {
    SCOPED_TRACE(fakes::Hex(c.mac));
    fakes::FilterTuner tuner;
    tuner.driver.SetMac(c.mac);
    EXPECT_EQ(c.accepted, Accepted(tuner));
  }
}

TEST(DetectFilter, AnAcceptedMacEndsDetectionWithoutAskingTheIdentity) {
  fakes::FilterTuner tuner;
  fakes::FakeHost host;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  const std::vector<ReceivedRequest> requests = tuner.driver.requests();
  fakes::DestroyWithinBound(instance);

  ASSERT_GE(requests.size(), 1u);
  const ReceivedRequest& mac = requests[0];
  EXPECT_EQ(IOCTL_KS_PROPERTY, mac.ioControl);
  EXPECT_EQ(Header(bdaext::KSPROPSETID_FilterMac), mac.sent);
  EXPECT_EQ(6u, mac.length);
  EXPECT_EQ(Bytes(6, 0), mac.before);
  EXPECT_TRUE(mac.bytesReturnedZero);
  EXPECT_TRUE(tuner.driver.requests(bdaext::KSPROPSETID_FilterDeviceId).empty());
}

TEST(DetectFilter, IdentityIsAskedWhenTheMacIsNotOurs) {
  struct Case {
    const char* what;
    std::uint32_t vendor;
    std::uint32_t product;
    std::uint8_t variant;
    std::vector<std::uint8_t> tail;
    bool accepted;
  };
  const Case cases[] = {
      {"our device", 0x9022, 0xD650, 2, {0, 0, 0}, true},
      {"whatever bytes 9 to 11 hold", 0x9022, 0xD650, 2, {0xFF, 0x12, 0x34}, true},
      {"variant 1", 0x9022, 0xD650, 1, {0, 0, 0}, false},
      {"another product", 0x9022, 0xD651, 2, {0, 0, 0}, false},
      {"another vendor", 0x9023, 0xD650, 2, {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FilterTuner tuner;
    tuner.driver.SetMac({0x00, 0x18, 0xBD, 0x5A, 0x18, 0x58});
    tuner.driver.SetIdentity(c.vendor, c.product, c.variant, c.tail);
    EXPECT_EQ(c.accepted, Accepted(tuner));

    const std::vector<ReceivedRequest> requests = tuner.driver.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(Header(bdaext::KSPROPSETID_FilterMac), requests[0].sent);
    EXPECT_EQ(Header(bdaext::KSPROPSETID_FilterDeviceId), requests[1].sent);
    EXPECT_EQ(12u, requests[1].length);
    EXPECT_EQ(Bytes(12, 0), requests[1].before);
    EXPECT_TRUE(requests[1].bytesReturnedZero);
  }
}

TEST(DetectFilter, ADriverThatAnswersNothingIsRejected) {
  for (HRESULT result : {S_OK, E_FAIL}) {
    fakes::FilterTuner tuner;
    tuner.driver.SetResult(result);
    tuner.driver.SetMac({});  // leaves the outputs as the plug-in zeroed them
    EXPECT_FALSE(Accepted(tuner));
    // An exact count is possible here: a refused creation starts no worker, so the log holds just
    // the MAC and the identity request.
    EXPECT_EQ(2u, tuner.driver.requests().size());
  }
}

TEST(DetectFilter, TheDriversResultIsNotExamined) {
  // Only the bytes decide: an accepted MAC reported with a failure result still passes.
  fakes::FilterTuner tuner;
  // Makes the fake fill in its MAC even though it reports E_FAIL; the acceptance below depends on
  // those bytes arriving.
  tuner.driver.SetAnswerOnFailure(true);
  tuner.driver.SetResult(E_FAIL);
  EXPECT_TRUE(Accepted(tuner));
}

TEST(DetectFilter, UnusableHandlesAreNotAsked) {
  // Both values are needed: INVALID_HANDLE_VALUE is not null, so a null test alone would let it
  // through.
  for (HANDLE handle : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    fakes::FilterTuner tuner;
    tuner.ksObject.SetHandle(handle);
    // The platform refuses a call on a handle that names no device before any driver sees it, so the
    // calls are counted where the plug-in makes them.
    const int callsBefore = native::KsDeviceControlCallCount();
    EXPECT_FALSE(Accepted(tuner));
    // The counter is shared by the whole process and carries over from earlier tests, so the
    // difference counts, not the value.
    EXPECT_EQ(callsBefore, native::KsDeviceControlCallCount()) << "the plug-in asked the handle " << handle;
    EXPECT_TRUE(tuner.driver.requests().empty());
  }
}

TEST(DetectFilter, AFilterWithoutIKsObjectIsRejected) {
  fakes::FilterTuner tuner;
  tuner.filter.SetKsObject(nullptr);
  EXPECT_FALSE(Accepted(tuner));
  EXPECT_TRUE(tuner.driver.requests().empty());
}

// The tuner's default MAC would be accepted on the filter road too, so getting PinSetB proves the
// order of the attempts.
TEST(DetectFilter, PinRoadsAreTriedFirst) {
  fakes::FilterTuner tuner;
  fakes::FakePropertySet propertySet;
  propertySet.SupportTunerExt(bdaext::KSPROPSETID_TunerExtB);
  fakes::FakePin pin(PINDIR_INPUT, &propertySet);
  tuner.filter.AddPin(&pin);

  fakes::FakeHost host;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  EXPECT_EQ(DeviceKind::PinSetB, static_cast<bdaext::CExtApiOrlisk*>(instance)->deviceKind());
  // Waits for the worker, which still switches the receiver off through propertySet, so it must
  // run before that fake leaves scope.
  fakes::DestroyWithinBound(instance);
  // Still empty after the worker has ended: on the pin road neither detection nor polling goes to
  // the filter's device.
  EXPECT_TRUE(tuner.driver.requests().empty());
  EXPECT_EQ(fakes::kTestReference, tuner.ksObject.refs());
  EXPECT_EQ(fakes::kTestReference, propertySet.refs());
}

}  // namespace
