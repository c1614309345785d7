// The information record and the interface's binary shape, as the host sees them.
#include <gtest/gtest.h>

#include <cstring>

#include "expected_info.h"
#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "plugin/exports.h"
#include "plugin/ext_api_orlisk.h"
#include "tests/support/destroy.h"

namespace {

using bdaext::BdaExtInfo;

using info_test::kExpectedInfo;

// The buffer is 7 bytes longer than the 33-byte record, and the preset 0xAA in bytes 33 to 39
// shows any write past its end.
TEST(OfflineInfo, WritesExactlyTheRecordAndNothingAfterIt) {
  std::uint8_t buffer[40];
  std::memset(buffer, 0xAA, sizeof(buffer));
  // The first argument is no usable address, so the call can succeed only if it is not read
  // through.
  ASSERT_TRUE(BdaExt_GetOfflineInfo(reinterpret_cast<void*>(0x1234), reinterpret_cast<BdaExtInfo*>(buffer)));
  EXPECT_EQ(0, std::memcmp(buffer, kExpectedInfo, sizeof(kExpectedInfo)));
  for (std::size_t i = sizeof(kExpectedInfo); i < sizeof(buffer); ++i) EXPECT_EQ(0xAA, buffer[i]) << "byte " << i;

  // The flag bytes 0 1 1 1 1 0 1 1 read as one little-endian number: offset 15 gives the highest
  // byte, offset 8 the lowest. The copy avoids reading the byte buffer through a wider pointer.
  std::uint64_t flags = 0;
  std::memcpy(&flags, buffer + 8, sizeof(flags));
  EXPECT_EQ(0x0101000101010100ULL, flags);
}

TEST(OfflineInfo, NullRecordIsRefused) { EXPECT_FALSE(BdaExt_GetOfflineInfo(nullptr, nullptr)); }

// These differ from the plug-in's own record, for example 4 and not 33 at offset 0, and 100 and
// not 0 at offset 24, so a test can tell which of the two was written.
TEST(InterfaceDefaults, AreTheHostsValues) {
  const std::uint8_t expected[33] = {4,    0,    0,    0, 1, 0, 0, 0,   0, 1, 1, 0, 0, 0, 0, 0, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(&bdaext::kInterfaceDefaultInfo, expected, sizeof(expected)));
}

class InstanceInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    instance_ = BdaExt_CreateInstance2(&host_, nullptr, &tuner_.filter);
    ASSERT_NE(nullptr, instance_);
  }
  // The instance goes first: its references on the tuner must be given back before they are
  // checked, and the host and tuner members must outlive it.
  void TearDown() override {
    fakes::DestroyWithinBound(instance_);
    EXPECT_TRUE(tuner_.refsAtStart());
  }

  fakes::FakeHost host_;
  fakes::PinTuner tuner_{bdaext::KSPROPSETID_TunerExtA};
  bdaext::IBdaExtInterface* instance_ = nullptr;
};

TEST_F(InstanceInfo, GetInfoWritesThePluginsRecordNotTheDefaults) {
  // One byte more than the record, to catch a write past its end.
  std::uint8_t buffer[34];
  std::memset(buffer, 0xAA, sizeof(buffer));
  ASSERT_TRUE(instance_->GetInfo(reinterpret_cast<BdaExtInfo*>(buffer)));
  EXPECT_EQ(0, std::memcmp(buffer, kExpectedInfo, sizeof(kExpectedInfo)));
  EXPECT_EQ(0xAA, buffer[33]);
  EXPECT_FALSE(instance_->GetInfo(nullptr));
}

TEST_F(InstanceInfo, RecordSitsAfterTheVtablePointer) {
  const auto* object = reinterpret_cast<const std::uint8_t*>(instance_);
  // The vtable pointer takes the first 8 bytes of the object, so the record begins at offset 8.
  EXPECT_EQ(0, std::memcmp(object + 8, kExpectedInfo, sizeof(kExpectedInfo)));
}

// The host calls through vtable slots; slot order is part of the contract.
TEST_F(InstanceInfo, OperationsSitInTheirSlots) {
  void** vtable = *reinterpret_cast<void***>(instance_);
  using GetInfoFn = bool (*)(bdaext::IBdaExtInterface*, BdaExtInfo*);
  using BoolFn = bool (*)(bdaext::IBdaExtInterface*);
  using VoidFn = void (*)(bdaext::IBdaExtInterface*);

  BdaExtInfo info{};
  // The object is passed explicitly, as a member function receives it as its first argument.
  EXPECT_TRUE(reinterpret_cast<GetInfoFn>(vtable[0])(instance_, &info));
  EXPECT_EQ(33, info.value0);

  // Slot 5 is SendDiSEqC: a command of length 0 is refused without reaching the driver.
  using SendFn = bool (*)(bdaext::IBdaExtInterface*, bdaext::DiSEqCCommand*);
  bdaext::DiSEqCCommand command{};
  // With a count of 1 the refusal comes from the length, which the empty initializer left at 0,
  // and not from having nothing to send.
  command.count = 1;
  // Forgets what creating the instance sent, so the checks below see only what the slot calls
  // cause.
  tuner_.propertySet.ClearRequests();
  EXPECT_FALSE(reinterpret_cast<SendFn>(vtable[5])(instance_, &command));
  EXPECT_TRUE(tuner_.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC).empty());

  // With slots 0 and 5 above, these cover slots 0 to 16. Slot 17 is left out because it destroys
  // the instance, which TearDown still needs.
  const int voidSlots[] = {1, 2, 3, 12};
  const int falseSlots[] = {4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16};
  for (int slot : voidSlots) reinterpret_cast<VoidFn>(vtable[slot])(instance_);
  for (int slot : falseSlots) EXPECT_FALSE(reinterpret_cast<BoolFn>(vtable[slot])(instance_)) << "slot " << slot;

  // Nothing the trivial operations do reaches the driver or changes the record.
  EXPECT_TRUE(tuner_.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC).empty());
  EXPECT_EQ(0, std::memcmp(&instance_->m_info, kExpectedInfo, sizeof(kExpectedInfo)));
}

}  // namespace
