// The forwarding COM objects over the fakes, used as a plug-in would use them: every AddRef and
// Release reaches the real object, a wrapper dies with its last reference and gives the object's
// back, the same pointer gives the same wrapper, and misuse is caught without reaching the object.
#include <gtest/gtest.h>

#include <platform/ks_ids.h>

#include <algorithm>
#include <string>
#include <vector>

#include "probe_fixture.h"
#include "tools/probe_membrane/membrane.h"

namespace {

using probe_membrane::Membrane;
using probe_test::CapturedTrace;

// A filter without pins that answers IPersist, an interface the probe does not follow.
class FilterWithPersist final : public fakes::ComExtras<IBaseFilter>, public fakes::RefCounted {
 public:
  // Answers IUnknown and IPersist with one and the same pointer and refuses everything else with
  // E_NOINTERFACE. The out parameter is cleared first, so a refused caller finds null rather than
  // a stale pointer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IPersist && iid != platform::kIidUnknown) return E_NOINTERFACE;
    // COM hands out an interface together with a reference the caller owns. It is taken here for
    // the caller, who gives it back through Release.
    AddRef();
    *object = static_cast<IPersist*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  // There is nothing to enumerate, so the out pointer is cleared before the failure is returned. A
  // null `pins` is tolerated.
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override {
    if (pins != nullptr) *pins = nullptr;
    return E_NOTIMPL;
  }
};

class WrappersTest : public testing::Test {
 protected:
  WrappersTest() : recorder_(captured_.trace()), membrane_(&recorder_) {}

  // The first pin of `filter` through the wrappers, as the plug-in's detection takes it.
  IPin* FirstPin(IBaseFilter* filter) {
    // The enumerator is released before returning, so the only reference left over is the one Next
    // gave with the pin, and the caller must release it. The checks are EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    IEnumPins* pins = nullptr;
    EXPECT_EQ(S_OK, filter->EnumPins(&pins));
    IPin* pin = nullptr;
    EXPECT_EQ(S_OK, pins->Next(1, &pin, nullptr));
    pins->Release();
    return pin;
  }

  // The declaration order matters: the recorder is built on the captured trace and the membrane on
  // the recorder. Members are destroyed in reverse, so each one outlives what points to it.
  CapturedTrace captured_;
  probe_capture::Recorder recorder_;
  Membrane membrane_;
};

TEST_F(WrappersTest, EveryReferenceReachesTheObjectAndComesBack) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  IBaseFilter* filter = membrane_.Enter(&tuner.filter);
  EXPECT_NE(static_cast<IBaseFilter*>(&tuner.filter), filter);
  EXPECT_EQ(fakes::kTestReference + 1, tuner.filter.refs());  // the probe's own, held by the wrapper

  IPin* pin = FirstPin(filter);
  ASSERT_NE(nullptr, pin);
  EXPECT_NE(static_cast<IPin*>(&tuner.pin), pin);
  // FirstPin has already released its enumerator, so the single extra reference is the one Next
  // handed over with the pin.
  EXPECT_EQ(fakes::kTestReference + 1, tuner.pin.refs());
  EXPECT_EQ(fakes::kTestReference + 2, pin->AddRef());  // the object's own answer
  EXPECT_EQ(fakes::kTestReference + 2, tuner.pin.refs());

  IKsPropertySet* propertySet = nullptr;
  ASSERT_EQ(S_OK, pin->QueryInterface(platform::kIidKsPropertySet, reinterpret_cast<void**>(&propertySet)));
  EXPECT_NE(static_cast<IKsPropertySet*>(&tuner.propertySet), propertySet);
  EXPECT_EQ(fakes::kTestReference + 1, tuner.propertySet.refs());

  EXPECT_EQ(2u, membrane_.held().size());  // the pin and its property set; the filter only by the probe
  // Two releases for two references: one came from Next, the other from the explicit AddRef. The
  // real pin goes from kTestReference + 2 back to kTestReference.
  pin->Release();
  pin->Release();
  EXPECT_EQ(fakes::kTestReference, tuner.pin.refs());
  propertySet->Release();
  EXPECT_EQ(fakes::kTestReference, tuner.propertySet.refs());
  EXPECT_TRUE(membrane_.held().empty());  // the filter's wrapper now holds only the probe's reference

  // Leave gives back the reference Enter took on the filter, so the counts can match their
  // starting values only after this call.
  membrane_.Leave();
  EXPECT_TRUE(tuner.refsAtStart());
  EXPECT_TRUE(membrane_.misuse().empty());
}

TEST_F(WrappersTest, TheSamePointerGivesTheSameWrapperAndIUnknownIsStable) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  IBaseFilter* filter = membrane_.Enter(&tuner.filter);
  IPin* first = FirstPin(filter);
  // One wrapper, but each enumeration still hands over its own reference, so `first` and `second`
  // must both be released although they are equal.
  IPin* second = FirstPin(filter);  // a second enumeration hands over the same pin
  EXPECT_EQ(first, second);

  IUnknown* unknown = nullptr;
  IUnknown* again = nullptr;
  ASSERT_EQ(S_OK, first->QueryInterface(platform::kIidUnknown, reinterpret_cast<void**>(&unknown)));
  ASSERT_EQ(S_OK, second->QueryInterface(platform::kIidUnknown, reinterpret_cast<void**>(&again)));
  EXPECT_EQ(unknown, again);
  IUnknown* filterUnknown = nullptr;
  ASSERT_EQ(S_OK, filter->QueryInterface(platform::kIidUnknown, reinterpret_cast<void**>(&filterUnknown)));
  // COM identity is decided by comparing IUnknown pointers. The wrappers must therefore keep the
  // pin and the filter apart here, just as they must give one pointer for the same pin above.
  EXPECT_NE(unknown, filterUnknown);  // two objects, two identities

  // The property set asked of the pin and of the pin's IUnknown: one wrapper.
  IKsPropertySet* fromPin = nullptr;
  IKsPropertySet* fromUnknown = nullptr;
  ASSERT_EQ(S_OK, first->QueryInterface(platform::kIidKsPropertySet, reinterpret_cast<void**>(&fromPin)));
  ASSERT_EQ(S_OK, unknown->QueryInterface(platform::kIidKsPropertySet, reinterpret_cast<void**>(&fromUnknown)));
  EXPECT_EQ(fromPin, fromUnknown);
  // Sharing a wrapper does not merge references: the two queries each took one on the real
  // property set, hence + 2 for a single wrapper.
  EXPECT_EQ(fakes::kTestReference + 2, tuner.propertySet.refs());

  // Equal pointers are listed twice on purpose. The list holds one entry for each of the seven
  // references taken above, and dropping a duplicate would leave a count too high at the end.
  for (IUnknown* held : {static_cast<IUnknown*>(first), static_cast<IUnknown*>(second), unknown, again, filterUnknown,
                         static_cast<IUnknown*>(fromPin), static_cast<IUnknown*>(fromUnknown)}) {
    held->Release();
  }
  membrane_.Leave();
  EXPECT_TRUE(tuner.refsAtStart());
  EXPECT_TRUE(membrane_.held().empty());
}

TEST_F(WrappersTest, PinsAreNamedByTheirPlaceInTheEnumeration) {
  fakes::FakePropertySet plain;
  fakes::FakePropertySet vendor;
  // Only `vendor` is told to support the set, and only the last pin carries it. The other two pins
  // share `plain`, so an answer from the wrong pin would show.
  vendor.SupportTunerExt(bdaext::KSPROPSETID_TunerExtB);
  fakes::FakePin output(PINDIR_OUTPUT, &plain);
  fakes::FakePin input0(PINDIR_INPUT, &plain);
  fakes::FakePin input1(PINDIR_INPUT, &vendor);
  fakes::FakeFilter realFilter;
  // The order of adding is the order of enumeration. The output pin comes first, so `input1`,
  // though only the second input, is pin 2 in the trace: the number counts pins of both
  // directions.
  for (fakes::FakePin* pin : {&output, &input0, &input1}) realFilter.AddPin(pin);
  IBaseFilter* filter = membrane_.Enter(&realFilter);

  IEnumPins* pins = nullptr;
  ASSERT_EQ(S_OK, filter->EnumPins(&pins));
  IPin* handed[3] = {};
  for (IPin*& pin : handed) {
    ULONG fetched = 0;
    ASSERT_EQ(S_OK, pins->Next(1, &pin, &fetched));
    ASSERT_EQ(1u, fetched);
  }
  IKsPropertySet* propertySet = nullptr;
  ASSERT_EQ(S_OK, handed[2]->QueryInterface(platform::kIidKsPropertySet, reinterpret_cast<void**>(&propertySet)));
  DWORD support = 0;
  EXPECT_EQ(S_OK, propertySet->QuerySupported(bdaext::KSPROPSETID_TunerExtB, bdaext::TUNEREXT_DISEQC, &support));
  EXPECT_EQ(KSPROPERTY_SUPPORT_SET, support);
  // The value 1 is what the trace below shows as "start (01)". The same address goes in as
  // instance data and as property data, and the wrapper must pass it on without copying either
  // into a buffer of its own.
  BYTE control = 1;
  EXPECT_EQ(S_OK,
            propertySet->Set(bdaext::KSPROPSETID_TunerExtB, bdaext::TUNEREXT_REMOTE_CONTROL, &control, 1, &control, 1));

  const std::string masked = captured_.Masked();
  EXPECT_NE(std::string::npos,
            masked.find("driver pin 2 QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_DISEQC -> set S_OK\n"));
  EXPECT_NE(std::string::npos, masked.find("driver pin 2 Set KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CONTROL start (01) "
                                           "instance 1 bytes S_OK\n"));
  // The fake saw the call as it was made: one buffer as instance and value.
  ASSERT_EQ(1u, vendor.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL).size());
  EXPECT_TRUE(vendor.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL)[0].sameBuffer);

  propertySet->Release();
  for (IPin* pin : handed) pin->Release();
  pins->Release();
  membrane_.Leave();
  // The element type is spelled out because the addresses are of three different classes, from
  // which no common list type can be deduced.
  for (const fakes::RefCounted* fake :
       std::initializer_list<const fakes::RefCounted*>{&plain, &vendor, &output, &input0, &input1, &realFilter}) {
    EXPECT_EQ(fakes::kTestReference, fake->refs());
  }
  EXPECT_EQ(0, realFilter.enumeratorsAlive());
}

TEST_F(WrappersTest, AReleaseOfTheFilterBeyondWhatWasTakenIsCaughtNotPassedOn) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  IBaseFilter* filter = membrane_.Enter(&tuner.filter);
  EXPECT_EQ(1u, filter->Release());  // the plug-in never took this reference
  // The count still includes the probe's own reference. Had the extra release been forwarded, it
  // would have dropped to kTestReference.
  EXPECT_EQ(fakes::kTestReference + 1, tuner.filter.refs());
  ASSERT_EQ(1u, membrane_.misuse().size());
  EXPECT_EQ("the plug-in released the filter once more than it had referenced it", membrane_.misuse()[0]);
  EXPECT_NE(std::string::npos,
            captured_.Masked().find("probe  the plug-in released the filter once more than it had referenced it\n"));
  // Leave must still return the probe's reference exactly once after the misuse, which the check
  // of the starting counts confirms.
  membrane_.Leave();
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST_F(WrappersTest, CallsAfterTheLastReleaseAreCaughtNotPassedOn) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  IBaseFilter* filter = membrane_.Enter(&tuner.filter);
  IPin* pin = FirstPin(filter);
  ASSERT_NE(nullptr, pin);
  // This was the plug-in's only reference to the pin. The result is the real object's remaining
  // count, not zero, although the wrapper is now dead.
  EXPECT_EQ(fakes::kTestReference, pin->Release());
  PIN_DIRECTION direction = PINDIR_OUTPUT;
  EXPECT_EQ(E_UNEXPECTED, pin->QueryDirection(&direction));  // the wrapper outlives its death, for this
  // A dead wrapper answers 0 by itself. The real pin is still at kTestReference, so a forwarded
  // call would have taken away a reference that belongs to the test.
  EXPECT_EQ(0u, pin->Release());
  // Misuse is listed in the order of the calls: first QueryDirection, then the surplus Release.
  EXPECT_EQ((std::vector<std::string>{"the plug-in called IPin::QueryDirection on pin 0 IPin after releasing it",
                                      "the plug-in released pin 0 IPin after its last reference was gone"}),
            membrane_.misuse());
  EXPECT_FALSE(tuner.pin.overReleased());
  membrane_.Leave();
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST_F(WrappersTest, AnInterfaceItDoesNotFollowIsHandedOverAndSaid) {
  FilterWithPersist realFilter;
  IBaseFilter* filter = membrane_.Enter(&realFilter);
  IPersist* persist = nullptr;
  ASSERT_EQ(S_OK, filter->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)));
  // The pointer is the fake's own, with no wrapper between.
  EXPECT_EQ(static_cast<IPersist*>(&realFilter), persist);
  EXPECT_NE(std::string::npos,
            captured_.Masked().find("[T] probe  filter QueryInterface {0000010C-0000-0000-C000-000000000046} handed "
                                    "over as the object gave it: requests through it are not traced\n"));
  // This goes straight to the real filter, and must come before the final count check because the
  // membrane does not hold this reference.
  persist->Release();
  membrane_.Leave();
  EXPECT_EQ(fakes::kTestReference, realFilter.refs());
}

// What the probe says of a wrapper names the interface it stands for and whose it is, for each
// interface it follows.
TEST_F(WrappersTest, EachWrapperHeldIsNamedByItsInterface) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  fakes::FilterTuner kernel;
  // Provides the object behind the filter's IKsObject, which the test queries below.
  tuner.filter.SetKsObject(&kernel.ksObject);
  IBaseFilter* filter = membrane_.Enter(&tuner.filter);
  // Without a reference of the plug-in's own, the filter's wrapper would be held by the probe
  // alone and would not appear in the held list.
  filter->AddRef();
  IUnknown* unknown = nullptr;
  ASSERT_EQ(S_OK, filter->QueryInterface(platform::kIidUnknown, reinterpret_cast<void**>(&unknown)));
  IUnknown* ksObject = nullptr;
  ASSERT_EQ(S_OK, filter->QueryInterface(platform::kIidKsObject, reinterpret_cast<void**>(&ksObject)));
  IEnumPins* pins = nullptr;
  ASSERT_EQ(S_OK, filter->EnumPins(&pins));
  IPin* pin = nullptr;
  ASSERT_EQ(S_OK, pins->Next(1, &pin, nullptr));
  IUnknown* propertySet = nullptr;
  ASSERT_EQ(S_OK, pin->QueryInterface(platform::kIidKsPropertySet, reinterpret_cast<void**>(&propertySet)));

  std::vector<std::string> held;
  for (const Membrane::Held& wrapper : membrane_.held()) held.push_back(wrapper.what);
  // Sorted so that the comparison depends on which wrappers are held and not on the order in which
  // the membrane lists them.
  std::sort(held.begin(), held.end());
  EXPECT_EQ((std::vector<std::string>{"filter IBaseFilter", "filter IEnumPins", "filter IKsObject", "filter IUnknown",
                                      "pin 0 IKsPropertySet", "pin 0 IPin"}),
            held);
  // Each wrapper goes once, one release per reference taken above. The filter's entry pays back
  // the explicit AddRef, and the probe's own reference is left for Leave.
  for (IUnknown* object : std::initializer_list<IUnknown*>{propertySet, pin, pins, ksObject, unknown, filter}) {
    object->Release();
  }
  membrane_.Leave();
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST_F(WrappersTest, AWrapperStillHeldAtTheEndIsReported) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  IBaseFilter* filter = membrane_.Enter(&tuner.filter);
  IPin* pin = FirstPin(filter);
  ASSERT_NE(nullptr, pin);
  // Only the pin counts: FirstPin has released the enumerator, and the filter is held by the probe
  // alone.
  ASSERT_EQ(1u, membrane_.held().size());
  EXPECT_EQ("pin 0 IPin", membrane_.held()[0].what);
  EXPECT_EQ(1u, membrane_.held()[0].references);
  // The report is read while the pin is still held. Releasing it before Leave lets the counts
  // return to their start.
  pin->Release();
  membrane_.Leave();
  EXPECT_TRUE(tuner.refsAtStart());
}

}  // namespace
