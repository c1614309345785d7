// Creation and destruction of instances: what is refused, what is left behind, and how quickly a
// waiting worker lets go.
#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <chrono>

#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "plugin/exports.h"
#include "plugin/ext_api_orlisk.h"
#include "tests/support/destroy.h"

namespace {

using bdaext::DeviceKind;
using fakes::ReceivedRequest;

DeviceKind KindOf(bdaext::IBdaExtInterface* instance) {
  return static_cast<bdaext::CExtApiOrlisk*>(instance)->deviceKind();
}

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { handlesAtStart_ = native::OpenHandleCount(); }
  // Everything an instance opened is closed again, and its worker has ended.
  void ExpectNothingLeftBehind(int extraHandles = 0) {
    EXPECT_EQ(handlesAtStart_ + extraHandles, native::OpenHandleCount());
  }

  fakes::FakeHost host_;
  int handlesAtStart_ = 0;
};

TEST_F(Lifecycle, NullFilterIsRefused) {
  EXPECT_EQ(nullptr, BdaExt_CreateInstance2(&host_, nullptr, nullptr));
  ExpectNothingLeftBehind();
}

TEST_F(Lifecycle, ForeignFilterIsRefusedAndHoldsNothing) {
  fakes::FakePropertySet otherVendor;  // answers nothing
  fakes::FakePin input(PINDIR_INPUT, &otherVendor);
  fakes::FakePin output(PINDIR_OUTPUT, &otherVendor);
  fakes::FakeFilter filter;
  filter.AddPin(&input);
  filter.AddPin(&output);

  EXPECT_EQ(nullptr, BdaExt_CreateInstance2(&host_, nullptr, &filter));
  EXPECT_EQ(fakes::kTestReference, otherVendor.refs());
  EXPECT_EQ(fakes::kTestReference, input.refs());
  EXPECT_EQ(fakes::kTestReference, output.refs());
  EXPECT_EQ(fakes::kTestReference, filter.refs());
  EXPECT_EQ(0, filter.enumeratorsAlive());
  EXPECT_EQ(2, filter.enumeratorsMade());  // one per pin set
  ExpectNothingLeftBehind();
}

TEST_F(Lifecycle, DestroyNullIsIgnored) { BdaExt_DestroyInstance(nullptr); }

TEST_F(Lifecycle, PinRoadInstanceHoldsOneReferenceToThePinsPropertySet) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtB);
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host_, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  EXPECT_EQ(DeviceKind::PinSetB, KindOf(instance));
  EXPECT_EQ(fakes::kTestReference + 1, tuner.propertySet.refs());
  EXPECT_EQ(fakes::kTestReference, tuner.pin.refs());
  EXPECT_EQ(fakes::kTestReference, tuner.filter.refs());
  EXPECT_EQ(2, native::OpenHandleCount() - handlesAtStart_);  // the stop event and the worker

  fakes::DestroyWithinBound(instance);
  EXPECT_TRUE(tuner.refsAtStart());
  ExpectNothingLeftBehind();
}

TEST_F(Lifecycle, FilterRoadInstanceBorrowsTheHandleAndNeverClosesIt) {
  fakes::FilterTuner tuner;
  const int withDevice = native::OpenHandleCount() - handlesAtStart_;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host_, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  EXPECT_EQ(DeviceKind::FilterIoctl, KindOf(instance));
  EXPECT_EQ(fakes::kTestReference + 1, tuner.ksObject.refs());
  EXPECT_EQ(fakes::kTestReference, tuner.filter.refs());

  fakes::DestroyWithinBound(instance);
  EXPECT_TRUE(tuner.refsAtStart());
  EXPECT_TRUE(tuner.handle.isOpen());
  ExpectNothingLeftBehind(withDevice);
}

TEST_F(Lifecycle, WithoutAStopEventTheInstanceIsRefusedBeforeTheDriverIsAsked) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  native::FailNextEventCreations(1);
  EXPECT_EQ(nullptr, BdaExt_CreateInstance2(&host_, nullptr, &tuner.filter));
  EXPECT_TRUE(tuner.propertySet.requests().empty());
  EXPECT_EQ(0, tuner.filter.enumeratorsMade());
  EXPECT_TRUE(tuner.refsAtStart());
  ExpectNothingLeftBehind();
}

TEST_F(Lifecycle, WithoutAWorkerTheInstanceStillServesDiSEqC) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  native::FailNextThreadCreations(1);
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host_, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  // The refused thread left nothing behind: no handle beside the stop event, nothing running.
  EXPECT_EQ(1, native::OpenHandleCount() - handlesAtStart_);
  EXPECT_EQ(0, native::RunningThreadCount());

  bdaext::DiSEqCCommand command{};
  command.message[0] = 0xE0;
  command.length = 1;
  command.count = 1;
  EXPECT_TRUE(instance->SendDiSEqC(&command));

  fakes::DestroyWithinBound(instance);
  // No worker: the receiver was never switched on, nor off.
  EXPECT_TRUE(tuner.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL).empty());
  EXPECT_TRUE(tuner.refsAtStart());
  ExpectNothingLeftBehind();
}

TEST_F(Lifecycle, DestructionDuringTheWorkersWaitReturnsAtOnce) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host_, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  // Let the worker switch the receiver on and settle into its first wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  const auto start = std::chrono::steady_clock::now();
  fakes::DestroyWithinBound(instance);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(50));  // well inside one 100 ms wait

  const auto control = tuner.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL);
  ASSERT_EQ(2u, control.size());
  EXPECT_EQ(fakes::Bytes{2}, control[1].sent);  // the receiver was switched off on the way out
  EXPECT_EQ(0, native::RunningThreadCount());
  ExpectNothingLeftBehind();
}

// A Microsoft-compiled host's `delete` calls slot 17 with flag 1, an explicit destructor call with 0:
// both destroy the instance completely and return the object; only flag 1 frees the memory.
TEST_F(Lifecycle, SlotSeventeenIsTheHostsScalarDeletingDestructor) {
  using DeletingFn = void* (*)(bdaext::IBdaExtInterface*, unsigned int);
  for (const unsigned int flags : {1U, 0U}) {
    SCOPED_TRACE(flags);
    fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
    bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host_, nullptr, &tuner.filter);
    ASSERT_NE(nullptr, instance);

    void** vtable = *reinterpret_cast<void***>(instance);
    void* returned = nullptr;
    fakes::DestructionWithinBound([&] { returned = reinterpret_cast<DeletingFn>(vtable[17])(instance, flags); });
    EXPECT_EQ(instance, returned);

    const auto control = tuner.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL);
    ASSERT_EQ(2u, control.size());
    EXPECT_EQ(fakes::Bytes{2}, control[1].sent);  // the worker switched the receiver off and ended
    EXPECT_EQ(0, native::RunningThreadCount());
    EXPECT_TRUE(tuner.refsAtStart());
    ExpectNothingLeftBehind();
    // Without flag 1 the memory is still the caller's: freeing it here is a double free under
    // AddressSanitizer if the plug-in freed it too, and with flag 1 a leak would be reported.
    if (flags == 0) ::operator delete(static_cast<void*>(instance));
  }
}

}  // namespace
