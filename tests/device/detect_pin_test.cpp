// Detection on the pin road: which pin, which set, and exactly what the plug-in asks of each pin.
#include <gtest/gtest.h>

#include <vector>

#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "plugin/exports.h"
#include "plugin/ext_api_orlisk.h"
#include "tests/support/destroy.h"

namespace {

using bdaext::DeviceKind;
using bdaext::KSPROPSETID_TunerExtA;
using bdaext::KSPROPSETID_TunerExtB;
using fakes::FakeFilter;
using fakes::FakePin;
using fakes::FakePropertySet;
using fakes::ReceivedRequest;

// Defaults describe a failed creation: when the export returns null, `kind` stays None and
// `created` stays false, so a test can tell "no instance" from an instance of some kind.
struct Detection {
  DeviceKind kind = DeviceKind::None;
  bool created = false;
};

// Creates and at once destroys an instance for `filter`, reporting what detection found.
Detection Detect(FakeFilter& filter) {
  fakes::FakeHost host;
  Detection result;
  // The null return is an expected outcome here, not a test failure; tests about rejected pins
  // rely on it reaching `created` as false.
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &filter);
  if (instance != nullptr) {
    result.created = true;
    // The interface does not offer the kind, so this casts down to the concrete class. It must be
    // read before the instance is destroyed below.
    result.kind = static_cast<bdaext::CExtApiOrlisk*>(instance)->deviceKind();
  }
  fakes::DestroyWithinBound(instance);
  return result;
}

std::vector<DWORD> QueriedIds(const FakePropertySet& propertySet, const GUID& set) {
  std::vector<DWORD> ids;
  for (const ReceivedRequest& request : propertySet.requests()) {
    if (request.kind == tools::DriverRequest::Kind::QuerySupported && request.set == set) ids.push_back(request.id);
  }
  return ids;
}

// Checks that the plug-in's references balance out: each object is back at the count it had before
// creation, none was released too often, and no enumerator is left alive.
void ExpectAtStart(const FakeFilter& filter, const std::vector<const FakePin*>& pins,
                   const std::vector<const FakePropertySet*>& sets) {
  EXPECT_EQ(fakes::kTestReference, filter.refs());
  EXPECT_FALSE(filter.overReleased());
  EXPECT_EQ(0, filter.enumeratorsAlive());
  for (const FakePin* pin : pins) {
    EXPECT_EQ(fakes::kTestReference, pin->refs());
    EXPECT_FALSE(pin->overReleased());
  }
  for (const FakePropertySet* set : sets) {
    EXPECT_EQ(fakes::kTestReference, set->refs());
    EXPECT_FALSE(set->overReleased());
  }
}

TEST(DetectPin, SetsAAndBGiveTheirKinds) {
  for (const auto& [set, kind] :
       {std::pair{KSPROPSETID_TunerExtA, DeviceKind::PinSetA}, std::pair{KSPROPSETID_TunerExtB, DeviceKind::PinSetB}}) {
    fakes::PinTuner tuner(set);
    const Detection found = Detect(tuner.filter);
    EXPECT_TRUE(found.created);
    EXPECT_EQ(kind, found.kind);
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

// The pins are added so that the two search orders give different answers. Trying both sets on one
// pin before moving on would stop at `first` with PinSetB; trying set A on both pins first reaches
// `second` and gives PinSetA.
TEST(DetectPin, SetAIsTriedOnEveryPinBeforeSetB) {
  FakePropertySet answersB;
  answersB.SupportTunerExt(KSPROPSETID_TunerExtB);
  FakePropertySet answersA;
  answersA.SupportTunerExt(KSPROPSETID_TunerExtA);
  FakePin first(PINDIR_INPUT, &answersB);
  FakePin second(PINDIR_INPUT, &answersA);
  FakeFilter filter;
  filter.AddPin(&first);
  filter.AddPin(&second);

  EXPECT_EQ(DeviceKind::PinSetA, Detect(filter).kind);
  // Set A is found during the first enumeration, so the pass for set B, which would need a second
  // enumerator, never begins.
  EXPECT_EQ(1, filter.enumeratorsMade());
  ExpectAtStart(filter, {&first, &second}, {&answersA, &answersB});
}

TEST(DetectPin, AsksPropertiesTwoZeroOneThreeFourAndAllFiveEvenAfterAFailure) {
  FakePropertySet propertySet;  // answers nothing: every query fails
  FakePin pin(PINDIR_INPUT, &propertySet);
  FakeFilter filter;
  filter.AddPin(&pin);

  EXPECT_FALSE(Detect(filter).created);
  EXPECT_EQ((std::vector<DWORD>{2, 0, 1, 3, 4}), QueriedIds(propertySet, KSPROPSETID_TunerExtA));
  EXPECT_EQ((std::vector<DWORD>{2, 0, 1, 3, 4}), QueriedIds(propertySet, KSPROPSETID_TunerExtB));
  EXPECT_EQ(2, filter.enumeratorsMade());  // set B asks for a new enumerator
  ExpectAtStart(filter, {&pin}, {&propertySet});
}

// Each case starts from a tuner that answers set A fully and spoils a single property, so one
// mismatch must be enough to reject the pin. Properties 0, 2 and 4 need exactly SET, and 1 and 3
// exactly GET. Testing bits with a mask would wrongly accept the first two rows, and testing the
// result with SUCCEEDED would wrongly accept the S_FALSE row.
TEST(DetectPin, SupportMustMatchExactly) {
  struct Case {
    const char* what;
    DWORD id;
    DWORD support;
    HRESULT result;
  };
  const Case cases[] = {
      {"get and set where set is required", 2, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET, S_OK},
      {"get and set where get is required", 3, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET, S_OK},
      {"get where set is required", 4, KSPROPERTY_SUPPORT_GET, S_OK},
      {"set where get is required", 1, KSPROPERTY_SUPPORT_SET, S_OK},
      {"no support", 0, 0, S_OK},
      {"the right value with S_FALSE", 0, KSPROPERTY_SUPPORT_SET, S_FALSE},
      {"the right value with a failure", 3, KSPROPERTY_SUPPORT_GET, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::PinTuner tuner(KSPROPSETID_TunerExtA);
    tuner.propertySet.SetSupport(KSPROPSETID_TunerExtA, c.id, c.support, c.result);
    EXPECT_FALSE(Detect(tuner.filter).created);
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

// All three pins answer set A in full, so only direction and order can decide between them.
TEST(DetectPin, OnlyInputPinsAreAskedAndTheFirstPassingOneIsUsed) {
  FakePropertySet outputSet;
  outputSet.SupportTunerExt(KSPROPSETID_TunerExtA);
  FakePropertySet firstInputSet;
  firstInputSet.SupportTunerExt(KSPROPSETID_TunerExtA);
  FakePropertySet secondInputSet;
  secondInputSet.SupportTunerExt(KSPROPSETID_TunerExtA);
  FakePin output(PINDIR_OUTPUT, &outputSet);
  FakePin firstInput(PINDIR_INPUT, &firstInputSet);
  FakePin secondInput(PINDIR_INPUT, &secondInputSet);
  FakeFilter filter;
  filter.AddPin(&output);
  filter.AddPin(&firstInput);
  filter.AddPin(&secondInput);

  // Creates the instance directly instead of through Detect, because the reference counts below
  // have to be read while it is alive.
  fakes::FakeHost host;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &filter);
  ASSERT_NE(nullptr, instance);
  EXPECT_EQ(0, output.propertySetQueries());
  EXPECT_EQ(0, secondInput.propertySetQueries());
  // The living instance keeps one reference to the chosen property set and none to the pin it came
  // from.
  EXPECT_EQ(fakes::kTestReference + 1, firstInputSet.refs());
  EXPECT_EQ(fakes::kTestReference, firstInput.refs());
  fakes::DestroyWithinBound(instance);
  ExpectAtStart(filter, {&output, &firstInput, &secondInput}, {&outputSet, &firstInputSet, &secondInputSet});
}

TEST(DetectPin, OutputPinWithTheSetIsIgnored) {
  FakePropertySet propertySet;
  propertySet.SupportTunerExt(KSPROPSETID_TunerExtA);
  FakePin output(PINDIR_OUTPUT, &propertySet);
  FakeFilter filter;
  filter.AddPin(&output);
  EXPECT_FALSE(Detect(filter).created);
  EXPECT_EQ(0, output.propertySetQueries());
  ExpectAtStart(filter, {&output}, {&propertySet});
}

TEST(DetectPin, ARejectedPinsPropertySetIsReleasedAtOnce) {
  // The filter road takes the device after its pin was rejected: while that instance lives, the
  // pin's property set holds no reference of the plug-in's.
  struct Case {
    const char* what;
    // A pointer, so that null can stand for a pin that answers neither set; `id` and `support` are
    // then unused.
    const GUID* set;  // the set the pin answers, or none
    DWORD id;         // a property it answers with the wrong support
    DWORD support;
  };
  const Case cases[] = {
      {"answers neither set", nullptr, 0, 0},
      {"set A without property 4", &KSPROPSETID_TunerExtA, 4, 0},
      {"set B with get and set for property 2", &KSPROPSETID_TunerExtB, 2,
       KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FilterTuner tuner;
    FakePropertySet propertySet;
    if (c.set != nullptr) {
      // Order matters: the whole set is made valid first, then one property is overwritten. In the
      // set B row the pin fails set A for lack of any answer, then fails set B because GET and SET
      // together is not exactly SET.
      propertySet.SupportTunerExt(*c.set);
      propertySet.SetSupport(*c.set, c.id, c.support);
    }
    FakePin pin(PINDIR_INPUT, &propertySet);
    tuner.filter.AddPin(&pin);

    fakes::FakeHost host;
    bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(DeviceKind::FilterIoctl, static_cast<bdaext::CExtApiOrlisk*>(instance)->deviceKind());
    EXPECT_EQ(2, pin.propertySetQueries());  // asked once for each set
    {
      SCOPED_TRACE("while the filter-road instance lives");
      // Checked before destruction, since a reference kept too long and dropped only in the
      // destructor would look balanced afterwards.
      ExpectAtStart(tuner.filter, {&pin}, {&propertySet});
    }
    fakes::DestroyWithinBound(instance);
    ExpectAtStart(tuner.filter, {&pin}, {&propertySet});
  }
}

// Direction is judged more loosely than property support: S_FALSE still counts as an answer here,
// while a support query must return S_OK.
TEST(DetectPin, DirectionIsReadOnAnySuccessAndSkippedOnFailure) {
  {
    fakes::PinTuner tuner(KSPROPSETID_TunerExtA);
    tuner.pin.SetDirectionResult(S_FALSE);
    EXPECT_EQ(DeviceKind::PinSetA, Detect(tuner.filter).kind);
    EXPECT_TRUE(tuner.refsAtStart());
  }
  {
    fakes::PinTuner tuner(KSPROPSETID_TunerExtA);
    tuner.pin.SetDirectionResult(E_FAIL);
    EXPECT_FALSE(Detect(tuner.filter).created);
    // With the direction unknown, the pin is not even asked for its property set, although it
    // would have passed.
    EXPECT_EQ(0, tuner.pin.propertySetQueries());
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

// A pin counts only if it returns S_OK together with a non-null property set. S_FALSE is refused
// despite being a success code.
TEST(DetectPin, PinWithoutAUsablePropertySetIsSkipped) {
  struct Case {
    const char* what;
    HRESULT result;
    bool giveNull;
  };
  const Case cases[] = {{"refused", E_NOINTERFACE, false}, {"S_FALSE", S_FALSE, false}, {"null on S_OK", S_OK, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::PinTuner tuner(KSPROPSETID_TunerExtA);
    tuner.pin.SetPropertySetAnswer(c.result, c.giveNull);
    EXPECT_FALSE(Detect(tuner.filter).created);
    // No property request may reach the set, so the pin is dropped before any support query.
    EXPECT_TRUE(tuner.propertySet.requests().empty());
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

// The tuner's pin would pass set A, so it is the enumerator fault alone that leaves nothing to
// create. Both a failure code and a null result are covered, for EnumPins and for Next.
TEST(DetectPin, EnumeratorFaultsEndTheSearchWithThatSet) {
  for (FakeFilter::EnumFault fault : {FakeFilter::EnumFault::EnumPinsFails, FakeFilter::EnumFault::EnumPinsGivesNull,
                                      FakeFilter::EnumFault::NextFails, FakeFilter::EnumFault::NextGivesNull}) {
    SCOPED_TRACE(static_cast<int>(fault));
    fakes::PinTuner tuner(KSPROPSETID_TunerExtA);
    tuner.filter.SetEnumFault(fault);
    EXPECT_FALSE(Detect(tuner.filter).created);
    EXPECT_TRUE(tuner.propertySet.requests().empty());
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

}  // namespace
