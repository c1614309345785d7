// Words for what the recorder observed. A refusal is explained from the plug-in's own order of
// roads: the input pins with each TunerExt set, then the filter's kernel handle.
#include "tools/probe_verdict/verdict.h"

#include <cstring>

#include "device/property_sets.h"
#include "tools/request_words/names.h"

namespace probe_verdict {
namespace {

using probe_capture::Observations;
using tools::Road;

// The separator goes in front of a part once something has been joined, so {"a", "b"} with ", "
// gives "a, b". No parts give an empty string.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : separator) + part;
  return joined;
}

// What is wrong with one input pin's answers to one set, or empty when they are what the plug-in needs.
std::string SetProblems(const std::vector<Observations::QueryAnswer>& answers) {
  std::vector<std::string> problems;
  // The walk goes over the required properties, not over the answers, so a property that was never
  // queried is reported too and an answer for some other id is ignored.
  for (const bdaext::RequiredSupport& required : bdaext::kTunerExtRequiredSupport) {
    // PinProperty's result is dereferenced unchecked: an id added to kTunerExtRequiredSupport must
    // also be one that PinProperty knows.
    const std::string name = tools::PropertyName(*tools::PinProperty(required.id));
    const Observations::QueryAnswer* answer = nullptr;
    // There is no break, so when one id was queried more than once the last answer counts.
    for (const Observations::QueryAnswer& candidate : answers) {
      if (candidate.id == required.id) answer = &candidate;
    }
    if (answer == nullptr) {
      problems.push_back(name + " not asked");
    } else if (answer->result != S_OK) {
      // The result is looked at before the support, since a support value means something only
      // when the query succeeded.
      problems.push_back(name + " " + tools::ResultName(answer->result));
    } else if (answer->support != required.support) {
      // The comparison is for equality: a driver that reports more support than required is listed
      // here as well as one that reports less.
      problems.push_back(name + " " + tools::SupportName(answer->support) + " where " +
                         tools::SupportName(required.support) + " is needed");
    }
  }
  return Join(problems, ", ");
}

// A single S_OK is enough for the set to count as known. An empty list of answers counts as
// knowing nothing.
bool KnowsNothing(const std::vector<Observations::QueryAnswer>& answers) {
  for (const Observations::QueryAnswer& answer : answers) {
    if (answer.result == S_OK) return false;
  }
  return true;
}

// The checks follow the order in which a pin can fail: not asked for the interface, no interface,
// neither set known, then the faults in the sets it does know. Each earlier return makes the later
// wording unnecessary.
std::string PinReason(int pin, const Observations::Pin& seen) {
  const std::string name = "input pin " + std::to_string(pin);
  if (!seen.propertySetAnswer) return name + " was not asked for IKsPropertySet";
  if (*seen.propertySetAnswer != S_OK) return name + " has no IKsPropertySet";
  std::vector<std::string> parts;
  bool knowsNone = true;
  for (Road road : {Road::PinA, Road::PinB}) {
    auto found = seen.queries.find(road);
    // A set whose queries all failed is passed over here, so that the sentence does not list each
    // of its properties as a separate problem.
    if (found == seen.queries.end() || KnowsNothing(found->second)) continue;
    knowsNone = false;
    const std::string problems = SetProblems(found->second);
    if (!problems.empty()) parts.push_back(tools::SetName(tools::RoadSet(road)) + " with " + problems);
  }
  if (knowsNone) return name + " knows neither KSPROPSETID_TunerExtA nor KSPROPSETID_TunerExtB";
  return name + " answers " + Join(parts, " and ");
}

// `length` does two jobs: it is the fewest bytes the answer must have, and it selects the wording,
// kFilterMacLength for the MAC address and anything else for the identity. A caller with another
// length must therefore pass at least the size of FilterDeviceIdentity. A read that never took
// place gives an empty string.
std::string ReadReason(const char* what, const std::optional<Observations::FilterRead>& read, std::size_t length) {
  if (!read) return "";
  if (read->result != S_OK)
    return std::string("its driver did not answer the ") + what + " request (" + tools::ResultName(read->result) + ")";
  // This must stay ahead of the code below, which reads from the raw pointer without a size of its
  // own. A longer answer passes and its first bytes are used.
  if (read->answer.size() < length) return std::string("its driver gave a short ") + what;
  if (length == bdaext::kFilterMacLength) {
    return "its MAC address " + tools::MacText(read->answer.data()) + " is not one of this vendor's";
  }
  bdaext::FilterDeviceIdentity identity{};
  // The answer is a plain byte buffer, so its bytes are copied into a real structure instead of
  // being read through a cast pointer, which would raise alignment and aliasing problems.
  std::memcpy(&identity, read->answer.data(), sizeof(identity));
  return "its identity (vendor " + tools::Hex32(identity.vendorId) + ", product " + tools::Hex32(identity.productId) +
         ", variant " + std::to_string(identity.variant) + ") is not this vendor's device";
}

// Returns an empty string when the filter was never asked for IKsObject, which RefusalReasons
// takes as nothing to say about this road.
std::string FilterReason(const Observations& observations) {
  if (!observations.ksObjectAnswer) return "";
  if (*observations.ksObjectAnswer != S_OK) return "the filter has no IKsObject, so no kernel handle";
  // No handle recorded, a null one and INVALID_HANDLE_VALUE all mean the same here: there was
  // nothing to send the two reads to.
  if (!observations.handle || *observations.handle == nullptr || *observations.handle == INVALID_HANDLE_VALUE) {
    return "the filter's IKsObject gives no kernel handle";
  }
  std::vector<std::string> parts;
  // Both reads are explained when both took place, because neither identified the device; one that
  // was not made leaves no part.
  const std::string mac = ReadReason("MAC address", observations.mac, bdaext::kFilterMacLength);
  if (!mac.empty()) parts.push_back(mac);
  const std::string identity = ReadReason("identity", observations.identity, sizeof(bdaext::FilterDeviceIdentity));
  if (!identity.empty()) parts.push_back(identity);
  if (parts.empty()) return "its kernel handle was not asked";
  return "on the filter's kernel handle " + Join(parts, " and ");
}

std::string HowDriven(const TunerResult& result) {
  if (!result.road) return "by a road the probe could not tell";
  if (*result.road == Road::Filter) {
    std::string how = "by the filter road (the filter's kernel handle)";
    const Observations& seen = result.observations;
    // An empty identifiedBy compares unequal to any property. The size is checked again because
    // the answer is read by raw pointer; if a check fails, the sentence just ends after the road.
    if (result.identifiedBy == tools::Property::FilterMac && seen.mac &&
        seen.mac->answer.size() >= bdaext::kFilterMacLength) {
      how += ", the device known by its MAC address " + tools::MacText(seen.mac->answer.data());
    } else if (result.identifiedBy == tools::Property::FilterDeviceId && seen.identity &&
               seen.identity->answer.size() >= sizeof(bdaext::FilterDeviceIdentity)) {
      bdaext::FilterDeviceIdentity identity{};
      std::memcpy(&identity, seen.identity->answer.data(), sizeof(identity));
      how += ", the device known by its vendor " + tools::Hex32(identity.vendorId) + ", product " +
             tools::Hex32(identity.productId) + " and variant " + std::to_string(identity.variant);
    }
    return how;
  }
  // The bracket opened here is closed in the return below, so that the pin number, when known,
  // falls inside it.
  std::string how = std::string("by the pin road (") + tools::SetName(tools::RoadSet(*result.road));
  if (result.pin >= 0) how += " on input pin " + std::to_string(result.pin);
  return how + ")";
}

// A driver that answers a poll with less than the value: the plug-in presets the code to no key
// before each poll (0xFF on the filter road, 0xFFFF on the pin road), so a poll whose code the driver
// did not write is no key; one that left a code in the value (a part of it written, or a plug-in that
// does not preset the code) is taken as a key. Said when seen; the JSON has the counts either way.
std::string ShortPollsClause(const Observations& seen) {
  // The polls with a key are counted among the short ones, so the rest are those without. With 5
  // short polls, 2 of them with a key, noKey is 3 and the last wording below is used: 3 taken for
  // no key and 2 for a key.
  const int noKey = seen.shortPolls - seen.shortPollsWithKey;
  const int withKey = seen.shortPollsWithKey;
  std::string taken;
  if (withKey == 0) {
    taken = ", which the plug-in took for no key, as they wrote no key code";
  } else if (noKey == 0) {
    taken = ", which the plug-in took for a key by the code left in the value";
  } else {
    taken = ": the plug-in took " + std::to_string(noKey) + " of them for no key, as they wrote no key code, and " +
            std::to_string(withKey) + " for a key by the code left in the value";
  }
  return "the driver answered " + std::to_string(seen.shortPolls) + " of its " + std::to_string(seen.remotePolls) +
         " remote polls S_OK with fewer bytes than the value holds" + taken;
}

// How the plug-in drives the tuner, what it did with the command and how the driver answered its
// polls.
void JudgeDriven(const TunerResult& result, std::vector<std::string>& clauses, nlohmann::json& fields) {
  clauses.push_back("the plug-in drives it " + HowDriven(result));
  // Both arms are wrapped as json because the conditional needs one common type. An unknown road
  // is written as null, whereas an unknown pin or identification below leaves its key out.
  fields["road"] = result.road ? nlohmann::json(tools::RoadName(*result.road)) : nlohmann::json(nullptr);
  if (result.pin >= 0) fields["pin"] = result.pin;
  if (result.identifiedBy == tools::Property::FilterMac) fields["identifiedBy"] = "mac";
  if (result.identifiedBy == tools::Property::FilterDeviceId) fields["identifiedBy"] = "identity";
  // An empty value means there is no answer to report, so neither the clause nor the field is
  // written; a reader of the JSON must not take a missing field for false.
  if (result.diseqcAccepted) {
    clauses.push_back(*result.diseqcAccepted ? "it accepted the DiSEqC command"
                                             : "it refused the DiSEqC command (SendDiSEqC returned false)");
    fields["diseqcAccepted"] = *result.diseqcAccepted;
  }
  fields["commands"] = result.commands;
  const Observations& seen = result.observations;
  if (seen.shortPolls > 0) clauses.push_back(ShortPollsClause(seen));
  fields["remotePolls"] = seen.remotePolls;
  fields["shortPolls"] = seen.shortPolls;
  fields["shortPollsWithKey"] = seen.shortPollsWithKey;
}

// Whether every reference the plug-in took on the tuner's objects came back, and what did not.
void JudgeReferences(const TunerResult& result, std::vector<std::string>& clauses, nlohmann::json& fields) {
  if (result.referencesBack()) {
    clauses.push_back("every reference it took on the tuner's objects was given back");
  } else {
    // The three sources below are the same three conditions that referencesBack() tests, so this
    // list cannot be empty here. A condition added there needs its phrase here.
    std::vector<std::string> faults;
    for (const std::string& held : result.leftBehind) faults.push_back("it still holds " + held);
    faults.insert(faults.end(), result.misuse.begin(), result.misuse.end());
    if (result.filterCountBefore != result.filterCountAfter) {
      faults.push_back("the filter's reference count went from " + std::to_string(result.filterCountBefore) + " to " +
                       std::to_string(result.filterCountAfter));
    }
    clauses.push_back("its references on the tuner's objects are not as they were: " + Join(faults, ", "));
  }
  fields["referencesBack"] = result.referencesBack();
  fields["leftBehind"] = result.leftBehind;
  fields["misuse"] = result.misuse;
  // A list of pairs that each begin with a string becomes a JSON object, so this is {"before": n,
  // "after": m} and not an array.
  fields["filterReferences"] = {{"before", result.filterCountBefore}, {"after", result.filterCountAfter}};
}

}  // namespace

std::vector<std::string> RefusalReasons(const Observations& observations) {
  std::vector<std::string> reasons;
  if (observations.enumerations == 0) {
    reasons.push_back("the filter's pins could not be enumerated");
  } else {
    int inputs = 0;
    // The number in the phrase is the pin's key in the map, not its place among the inputs: with
    // an output at 0 and an input at 1 the reason speaks of input pin 1.
    for (const auto& [pin, seen] : observations.pins) {
      if (seen.direction != PINDIR_INPUT) continue;
      ++inputs;
      reasons.push_back(PinReason(pin, seen));
    }
    if (inputs == 0) reasons.push_back(observations.pins.empty() ? "the filter has no pins" : "it has no input pin");
  }
  // The filter's reason is added whatever the pins gave, after them, to keep the order of the
  // roads.
  const std::string filter = FilterReason(observations);
  if (!filter.empty()) reasons.push_back(filter);
  return reasons;
}

Verdict Judge(const TunerResult& result, const std::string& label, const std::string& untraced) {
  Verdict verdict;
  nlohmann::json& fields = verdict.fields;
  // This assigns the whole object, so it has to come before the Judge helpers, which add their
  // keys to it.
  fields = {{"event", "verdict"}, {"tuner", label}, {"drives", result.driven}};
  std::vector<std::string> clauses;
  if (result.driven) {
    JudgeDriven(result, clauses, fields);
  } else {
    const std::vector<std::string> reasons = RefusalReasons(result.observations);
    clauses.push_back("the plug-in does not drive it" + (reasons.empty() ? "" : ": " + Join(reasons, "; ")));
    fields["reasons"] = reasons;
  }
  // References are judged for a refused tuner too, since the plug-in may have taken some while it
  // was asking.
  JudgeReferences(result, clauses, fields);
  if (!untraced.empty()) {
    clauses.push_back("(" + untraced + ", so requests on the filter's kernel handle are not in the trace)");
    fields["untraced"] = untraced;
  }
  // A refusal reads, for example, "label: the plug-in does not drive it: input pin 0 has no
  // IKsPropertySet; every reference it took on the tuner's objects was given back." The full stop
  // is added here, so clauses carry none.
  verdict.text = label + ": " + Join(clauses, "; ") + ".";
  fields["text"] = verdict.text;
  return verdict;
}

}  // namespace probe_verdict
