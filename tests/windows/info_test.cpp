// The DLL's exports and the interface's binary shape as a host sees them: exports by name and by
// ordinal, the information record with and without an instance, and the operations in their slots.
#include <gtest/gtest.h>

#include <cstring>

#include "../plugin/expected_info.h"
#include "fakes/fake_host.h"
#include "fakes/tuners.h"
#include "plugin_dll.h"

namespace {

using info_test::kExpectedInfo;
using wine_test::BdaExtInfo;
using wine_test::Exports;
using wine_test::Instance;

TEST(Exports, EachIsFoundByNameAndByItsOrdinal) {
  const Exports byName = wine_test::ExportsByName();
  const Exports byOrdinal = wine_test::ExportsByOrdinal();
  // These checks come first because two missing exports would otherwise compare equal as null
  // pointers below.
  ASSERT_NE(nullptr, byName.create);
  ASSERT_NE(nullptr, byName.destroy);
  ASSERT_NE(nullptr, byName.offlineInfo);
  EXPECT_EQ(byName.create, byOrdinal.create);
  EXPECT_EQ(byName.destroy, byOrdinal.destroy);
  EXPECT_EQ(byName.offlineInfo, byOrdinal.offlineInfo);
  // MAKEINTRESOURCEA makes GetProcAddress look up an ordinal instead of a name; null means the DLL
  // exports nothing at ordinal 4.
  EXPECT_EQ(nullptr, GetProcAddress(wine_test::PluginModule(), MAKEINTRESOURCEA(4)));
}

TEST(OfflineInfo, WritesExactlyTheRecordAndNothingAfterIt) {
  for (const Exports& exports : {wine_test::ExportsByName(), wine_test::ExportsByOrdinal()}) {
    std::uint8_t buffer[40];
    // The 0xAA fill makes a write past the record visible: the bytes from sizeof(kExpectedInfo) up
    // to 39 must still hold it.
    std::memset(buffer, 0xAA, sizeof(buffer));
    // 0x1234 is no valid address, so the call can succeed only if the first argument is not
    // dereferenced. The null record below must be refused with false.
    ASSERT_TRUE(exports.offlineInfo(reinterpret_cast<void*>(0x1234), reinterpret_cast<BdaExtInfo*>(buffer)));
    EXPECT_EQ(0, std::memcmp(buffer, kExpectedInfo, sizeof(kExpectedInfo)));
    for (std::size_t i = sizeof(kExpectedInfo); i < sizeof(buffer); ++i) EXPECT_EQ(0xAA, buffer[i]) << "byte " << i;
    EXPECT_FALSE(exports.offlineInfo(nullptr, nullptr));
  }
}

TEST(Instance, NullFilterAndNullInstanceAreRefusedQuietly) {
  fakes::FakeHost host;
  EXPECT_EQ(nullptr, wine_test::ExportsByName().create(&host, nullptr, nullptr));
  // There is no result to check; the test passes if the call returns without a fault.
  wine_test::ExportsByOrdinal().destroy(nullptr);
}

// The instance is declared last because it is built from the addresses of the host and the tuner,
// and members are destroyed in reverse order, so both outlive it.
class InstanceShape : public ::testing::Test {
 protected:
  void TearDown() override {
    // Destroyed explicitly, since the member's own destructor would run after TearDown, too late
    // for the reference check.
    instance_.Destroy();
    EXPECT_TRUE(tuner_.refsAtStart());
    EXPECT_TRUE(host_.names().empty());
  }

  fakes::FakeHost host_;
  fakes::PinTuner tuner_{bdaext::KSPROPSETID_TunerExtA};
  Instance instance_{&host_, &tuner_.filter};
};

TEST_F(InstanceShape, SlotZeroWritesThePluginsRecordAndTheObjectCarriesItAtOffsetEight) {
  ASSERT_TRUE(instance_);
  EXPECT_EQ(0, std::memcmp(instance_.record(), kExpectedInfo, sizeof(kExpectedInfo)));

  std::uint8_t buffer[34];
  std::memset(buffer, 0xAA, sizeof(buffer));
  ASSERT_TRUE(instance_.GetInfo(reinterpret_cast<BdaExtInfo*>(buffer)));
  EXPECT_EQ(0, std::memcmp(buffer, kExpectedInfo, sizeof(kExpectedInfo)));
  // Index 33 is the last byte of the buffer and serves as a guard against a write that runs too
  // far.
  EXPECT_EQ(0xAA, buffer[33]);
  EXPECT_FALSE(instance_.GetInfo(nullptr));
}

TEST_F(InstanceShape, TheFifteenOtherSlotsDoNothingOrAnswerFalse) {
  ASSERT_TRUE(instance_);
  // These slots return nothing, so here they only have to come back; the checks after the loops
  // look for side effects.
  for (int slot : wine_test::kVoidSlots) instance_.CallVoidSlot(slot);
  for (int slot : wine_test::kFalseSlots) EXPECT_FALSE(instance_.CallFalseSlot(slot)) << "slot " << slot;

  // Nothing they do reaches the driver or changes the record.
  EXPECT_TRUE(tuner_.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC).empty());
  EXPECT_EQ(0, std::memcmp(instance_.record(), kExpectedInfo, sizeof(kExpectedInfo)));
}

TEST_F(InstanceShape, SlotFiveIsSendDiSEqC) {
  ASSERT_TRUE(instance_);
  wine_test::DiSEqCCommand command{};
  command.message[0] = 0xE0;
  command.length = 1;
  command.count = 1;
  // One byte with count 1 must give exactly one DiSEqC request, which shows that the call reached
  // the sending operation and not a neighbouring slot that merely answers.
  EXPECT_TRUE(instance_.SendDiSEqC(&command));
  EXPECT_EQ(1u, tuner_.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC).size());
}

}  // namespace
