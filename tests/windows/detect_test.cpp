// Detection through the DLL on each road, and a foreign filter: which filters get an instance, which
// road it uses (seen from where its DiSEqC goes), and that every reference the plug-in took is given
// back and the lent device handle stays open.
#include <gtest/gtest.h>

#include <vector>

#include "../device/mac_cases.h"
#include "fakes/fake_host.h"
#include "fakes/tuners.h"
#include "plugin_dll.h"

namespace {

using fakes::ReceivedRequest;
using wine_test::Instance;

// Sends one single-byte command, so that the road the instance chose shows in the fakes.
void SendOne(const Instance& instance) {
  // Value-initialised, so the message bytes after the first go in as zero.
  wine_test::DiSEqCCommand command{};
  command.message[0] = 0xE2;
  command.length = 1;
  command.count = 1;
  EXPECT_TRUE(instance.SendDiSEqC(&command));
}

// Counts the DiSEqC Set requests that arrived on one property set. The fake's log is filtered by
// kind and property id but not by set, so the set is compared here; without that, a command sent
// on the wrong set would still be counted.
std::size_t PinTransmissions(const fakes::FakePropertySet& propertySet, const GUID& set) {
  std::size_t count = 0;
  for (const ReceivedRequest& request :
       propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC)) {
    if (request.set == set) ++count;
  }
  return count;
}

TEST(Detect, EachPinSetGivesAnInstanceOnThatSet) {
  // The tuner is built on the first set of the pair and the second is its counterpart. The counts
  // must come out 1 and 0 for A and again for B, which a plug-in tied to one fixed set could not
  // satisfy.
  for (const auto& [set, other] : {std::pair{bdaext::KSPROPSETID_TunerExtA, bdaext::KSPROPSETID_TunerExtB},
                                   std::pair{bdaext::KSPROPSETID_TunerExtB, bdaext::KSPROPSETID_TunerExtA}}) {
    fakes::PinTuner tuner(set);
    fakes::FakeHost host;
    {
      // The inner block ends the instance before the final checks; inside it, the reference the
      // instance holds would still be counted.
      Instance instance(&host, &tuner.filter);
      ASSERT_TRUE(instance);
      EXPECT_EQ(fakes::kTestReference + 1, tuner.propertySet.refs());  // the one the instance keeps
      SendOne(instance);
    }
    EXPECT_EQ(1u, PinTransmissions(tuner.propertySet, set));
    EXPECT_EQ(0u, PinTransmissions(tuner.propertySet, other));
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

TEST(Detect, FilterRoadTakesTheMacRangesInclusively) {
  for (const detect_test::MacCase& c : detect_test::kMacCases) {
    SCOPED_TRACE(fakes::Hex(c.mac));
    fakes::FilterTuner tuner;
    tuner.driver.SetMac(c.mac);
    fakes::FakeHost host;
    {
      Instance instance(&host, &tuner.filter);
      EXPECT_EQ(c.accepted, static_cast<bool>(instance));
      if (instance) {
        // On this road the kept reference is on the KS object, where a pin road keeps it on the
        // property set.
        EXPECT_EQ(fakes::kTestReference + 1, tuner.ksObject.refs());
        SendOne(instance);
        EXPECT_EQ(1u, tuner.driver.requests(bdaext::KSPROPSETID_FilterDiSEqC).size());
      }
    }
    // Runs for refused rows too: a MAC outside the ranges must also leave the counts as they were
    // and the handle open.
    EXPECT_TRUE(tuner.refsAtStart());
    EXPECT_TRUE(tuner.handle.isOpen());
  }
}

TEST(Detect, FilterRoadAsksTheIdentityWhenTheMacIsNotOurs) {
  struct Case {
    const char* what;
    std::uint32_t vendor;
    std::uint32_t product;
    std::uint8_t variant;
    bool accepted;
  };
  // The refused rows differ from the accepted one in a single field, 2 to 1 or 0xD650 to 0xD651,
  // so a check that skipped the variant or the product would show here.
  const Case cases[] = {
      {"our device", 0x9022, 0xD650, 2, true},
      {"variant 1", 0x9022, 0xD650, 1, false},
      {"another product", 0x9022, 0xD651, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FilterTuner tuner;
    tuner.driver.SetMac({0x00, 0x18, 0xBD, 0x5A, 0x18, 0x58});
    tuner.driver.SetIdentity(c.vendor, c.product, c.variant);
    fakes::FakeHost host;
    {
      Instance instance(&host, &tuner.filter);
      EXPECT_EQ(c.accepted, static_cast<bool>(instance));
    }
    // The reads as the driver received them through KsSynchronousDeviceControl.
    const std::vector<fakes::ReceivedRequest> requests = tuner.driver.requests();
    // Guards the indexing below. It is a minimum, so requests after the two reads do not fail the
    // test.
    ASSERT_GE(requests.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      // Request 0 must be the MAC read and request 1 the identity read. The expected header is the
      // GUID's 16 bytes padded with zeros to the full header size, so a non-zero value in a later
      // field fails the comparison.
      fakes::Bytes header =
          fakes::GuidBytes(i == 0 ? bdaext::KSPROPSETID_FilterMac : bdaext::KSPROPSETID_FilterDeviceId);
      header.resize(sizeof(bdaext::FilterRequestHeader), 0);
      EXPECT_EQ(IOCTL_KS_PROPERTY, requests[i].ioControl);
      EXPECT_EQ(header, requests[i].sent);
      // The buffer as the driver found it: 6 zero bytes for the MAC and 12 for the identity, so it
      // has to be cleared before the call.
      EXPECT_EQ(fakes::Bytes(i == 0 ? 6 : 12, 0), requests[i].before);
      EXPECT_TRUE(requests[i].bytesReturnedZero);
    }
    EXPECT_TRUE(tuner.refsAtStart());
    EXPECT_TRUE(tuner.handle.isOpen());
  }
}

TEST(Detect, PinRoadsComeBeforeTheFilterRoad) {
  fakes::FilterTuner tuner;
  fakes::FakePropertySet propertySet;
  // The tuner now has a device handle and an input pin that supports set B. The empty driver log
  // below shows that not even the MAC is read once the pin is taken.
  propertySet.SupportTunerExt(bdaext::KSPROPSETID_TunerExtB);
  fakes::FakePin pin(PINDIR_INPUT, &propertySet);
  tuner.filter.AddPin(&pin);
  fakes::FakeHost host;
  {
    Instance instance(&host, &tuner.filter);
    ASSERT_TRUE(instance);
    SendOne(instance);
  }
  EXPECT_EQ(1u, PinTransmissions(propertySet, bdaext::KSPROPSETID_TunerExtB));
  EXPECT_TRUE(tuner.driver.requests().empty());
  EXPECT_TRUE(tuner.refsAtStart());
  EXPECT_EQ(fakes::kTestReference, propertySet.refs());
  EXPECT_EQ(fakes::kTestReference, pin.refs());
  EXPECT_TRUE(tuner.handle.isOpen());
}

TEST(Detect, AForeignFilterGetsNoInstanceAndKeepsNoReference) {
  fakes::ForeignTuner tuner;
  fakes::FakeHost host;

  // The Instance is a temporary destroyed at the end of this statement, so the reference checks
  // below need no inner block.
  EXPECT_FALSE(Instance(&host, &tuner.filter));
  EXPECT_EQ(2, tuner.filter.enumeratorsMade());   // one per pin set
  EXPECT_EQ(2u, tuner.driver.requests().size());  // the MAC, then the identity
  EXPECT_TRUE(tuner.refsAtStart());
  EXPECT_TRUE(tuner.handle.isOpen());
}

}  // namespace
