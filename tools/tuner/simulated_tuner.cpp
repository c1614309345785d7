// The driver model: answers, faults, the remote, and the decoding of each request for the trace.
#include "tools/tuner/simulated_tuner.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "device/property_sets.h"

namespace tuner {

using tools::DriverRequest;
using PinKind = DriverRequest::Kind;

// ---- Faults and remote --------------------------------------------------------------------------

HRESULT DriverFaults::Judge(Property property) {
  // Checked before the counter, so a rejected request does not use up a place in the failEvery
  // count.
  if (std::find(faults_.reject.begin(), faults_.reject.end(), property) != faults_.reject.end()) return E_FAIL;
  // Zero turns periodic failures off, and keeps the modulo below from dividing by zero.
  if (faults_.failEvery == 0) return S_OK;
  // With a failOnly list, properties outside it pass uncounted; an empty list lets every property
  // count.
  if (!faults_.failOnly.empty() &&
      std::find(faults_.failOnly.begin(), faults_.failOnly.end(), property) == faults_.failOnly.end()) {
    return S_OK;
  }
  // One count serves all pins and the filter, whichever thread asks. With failEvery 3, counted
  // requests 1 and 2 pass, 3 fails, 4 and 5 pass, 6 fails.
  std::lock_guard<std::mutex> lock(mutex_);
  ++counted_;
  return counted_ % faults_.failEvery == 0 ? E_FAIL : S_OK;
}

// Each call uses up a scripted report or a due press, so call it only for a read that will deliver
// the value; otherwise a key press is lost.
std::int64_t RemoteModel::Next(double nowMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto held = [&](std::int32_t code) {
    // A configured heldValue stands for every held key; without one, the key's own code repeats.
    return remote_.heldValue ? *remote_.heldValue : static_cast<std::int64_t>(code);
  };
  // Scripted reports go by number of reads, not by time: with three polls, the first three reads
  // take them whatever nowMs is, and presses wait until the fourth.
  if (poll_ < remote_.polls.size()) {
    const RemoteReport& report = remote_.polls[poll_++];
    switch (report.kind) {
      case RemoteReport::Kind::Code:
        lastCode_ = report.code;
        return report.code;
      case RemoteReport::Kind::Held:
        // Before any code has been reported lastCode_ is 0, so an early Held gives 0 unless
        // heldValue is set.
        return held(lastCode_);
      case RemoteReport::Kind::None:
        break;
    }
    return remote_.noKeyValue;
  }
  ++poll_;
  // One press per read, in list order, and a late one is still delivered: with presses at 100 and
  // 150 ms, reads at 200 and 210 give the first code, then the second. Only the next press is
  // looked at, so the list must be sorted by time.
  if (nextPress_ < remote_.presses.size() && remote_.presses[nextPress_].timeMs <= nowMs) {
    // Points into this object's own copy of the presses, which must not change once reads begin.
    lastPress_ = &remote_.presses[nextPress_++];
    lastCode_ = lastPress_->code;
    return lastPress_->code;
  }
  // The hold runs from the press's scheduled time, not from the read that reported it: a press at
  // 1000 held for 200 is still held at 1200, and gone just after. A newly due press has already
  // won above.
  if (lastPress_ != nullptr && nowMs <= lastPress_->timeMs + lastPress_->heldMs) return held(lastPress_->code);
  return remote_.noKeyValue;
}

// ---- Pin road -----------------------------------------------------------------------------------

namespace {

// A request as the driver answered it, at the moment it reached the driver: to the run's one
// observer, which traces it and logs it.
void Answered(const DriverContext& context, const Turn& turn, const DriverRequest& request) {
  context.log->Request(request, turn);
}

}  // namespace

// The pin knows its road from the scenario: the road's set and the properties by number are looked
// up once here, not at each request.
SimPinDriver::SimPinDriver(int pin, const PinConfig& config, DriverContext context)
    : pin_(pin), road_(config.set), context_(context) {
  for (int id = 0; id < kPinPropertyCount; ++id) properties_[id] = tools::PinProperty(static_cast<DWORD>(id));
  // Without a road, Answers() stays false and every request to the pin ends in E_NOTIMPL.
  if (!road_) return;
  roadSet_ = tools::RoadSet(*road_);
  // Copies the whole configured array, so it must not be longer than support_.
  std::copy(std::begin(config.support), std::end(config.support), std::begin(support_));
}

std::optional<Property> SimPinDriver::PropertyOf(DWORD id) const {
  // The id comes straight from the caller; the check keeps it inside the array.
  if (id >= static_cast<DWORD>(kPinPropertyCount)) return std::nullopt;
  return properties_[id];
}

// The road's set knows each of its properties ("none" is an answer too: the driver knows the property
// and offers nothing); any other set or property it does not know.
HRESULT SimPinDriver::QuerySupported(const Turn& turn, REFGUID set, DWORD id, DWORD* typeSupport) {
  const bool known = Answers(set) && id < static_cast<DWORD>(kPinPropertyCount);
  // For an unknown property the 0 goes only into the log; the caller's variable is left alone.
  const DWORD support = known ? support_[id] : 0;
  const HRESULT result = known ? S_OK : E_NOTIMPL;
  if (known && typeSupport != nullptr) *typeSupport = support;
  DriverRequest request = tools::PinRequest(PinKind::QuerySupported, pin_, set, id);
  request.support = support;
  request.result = result;
  Answered(context_, turn, request);
  return result;
}

HRESULT SimPinDriver::Set(const Turn& turn, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                          DWORD dataLength) {
  std::optional<Property> property = PropertyOf(id);
  // Judged only when the pin knows the property, so unknown requests do not advance the failure
  // count. An accepted value is logged but changes nothing in the model.
  const HRESULT result = !Answers(set) || !property ? E_NOTIMPL : context_.faults->Judge(*property);
  DriverRequest request = tools::PinRequest(PinKind::Set, pin_, set, id, instanceLength, propertyData, dataLength);
  request.result = result;
  Answered(context_, turn, request);
  return result;
}

HRESULT SimPinDriver::Get(const Turn& turn, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                          DWORD dataLength, DWORD* bytesReturned) {
  std::optional<Property> property = PropertyOf(id);
  HRESULT result = E_NOTIMPL;
  DWORD returned = 0;
  // A remote read without room for the whole value takes the branch below instead, so it is judged
  // once but uses up no key report.
  if (Answers(set) && id == bdaext::TUNEREXT_REMOTE_CODE && propertyData != nullptr &&
      dataLength >= sizeof(bdaext::TunerExtRemoteValue)) {
    result = context_.faults->Judge(*property);
    // A failed read leaves the value as it was, as the driver would.
    if (result == S_OK) {
      // Keeps the low 32 bits, so a value of -1 goes out as 0xFFFFFFFF.
      const auto code = static_cast<std::uint32_t>(context_.remote->Next(turn.ms));
      // Only the code field is written; the structure's other bytes stay the caller's, though the
      // count covers all of it.
      std::memcpy(static_cast<std::uint8_t*>(propertyData) + offsetof(bdaext::TunerExtRemoteValue, code), &code,
                  sizeof(code));
      returned = sizeof(bdaext::TunerExtRemoteValue);
      if (bytesReturned != nullptr) *bytesReturned = returned;
    }
  } else if (Answers(set) && property) {
    result = context_.faults->Judge(*property);
  }
  // Built after the buffer is filled, so that the request is made from the answered bytes.
  DriverRequest request = tools::PinRequest(PinKind::Get, pin_, set, id, instanceLength, propertyData, dataLength);
  request.result = result;
  request.bytesReturned = returned;
  Answered(context_, turn, request);
  return result;
}

// ---- Filter road --------------------------------------------------------------------------------

SimFilterDriver::SimFilterDriver(const Scenario& scenario, DriverContext context) : context_(context) {
  if (scenario.mac) answers_.SetMac(*scenario.mac);
  if (scenario.identity) {
    answers_.SetIdentity(scenario.identity->vendor, scenario.identity->product, scenario.identity->variant);
  }
}

HRESULT SimFilterDriver::Handle(const Turn& turn, ULONG ioControl, void* input, ULONG inputLength, void* output,
                                ULONG outputLength, ULONG* bytesReturned) {
  GUID set{};
  // A missing or short input leaves the set all zero, which ends in E_NOTIMPL.
  if (input != nullptr && inputLength >= sizeof(GUID)) std::memcpy(&set, input, sizeof(set));
  const std::optional<Property> property = tools::FilterProperty(set);  // none for the empty GUID
  HRESULT result = property ? context_.faults->Judge(*property) : E_NOTIMPL;
  // Checked after the fault verdict: a known property with another control code still counts
  // towards failEvery, and an injected failure wins over E_INVALIDARG.
  if (result == S_OK && ioControl != IOCTL_KS_PROPERTY) result = E_INVALIDARG;
  if (result == S_OK && property == Property::FilterRemote) {
    if (output != nullptr && outputLength >= sizeof(bdaext::FilterRemoteCode)) {
      // Reached only when the code fits, so a key report is not used up by a read that cannot
      // carry it.
      const auto code = static_cast<bdaext::FilterRemoteCode>(context_.remote->Next(turn.ms));
      std::memcpy(output, &code, sizeof(code));
      if (bytesReturned != nullptr) *bytesReturned = sizeof(code);
    }
  } else if (result == S_OK) {
    result = answers_.Handle(ioControl, input, inputLength, output, outputLength, bytesReturned);
  }
  DriverRequest request = tools::DeviceControlRequest(ioControl, input, inputLength, output, outputLength);
  request.result = result;
  request.bytesReturned = bytesReturned != nullptr ? *bytesReturned : 0;
  Answered(context_, turn, request);
  return result;
}

// ---- The tuner ----------------------------------------------------------------------------------

SimTuner::SimTuner(const Scenario& scenario, tools::Trace* trace, tools::RunLog* log, simtime::RunClock* clock)
    : TunerModel(clock, *trace, true),
      faults_(scenario.faults),
      remote_(scenario.remote),
      driver_(scenario, DriverContext{&faults_, &remote_, log}) {
  // Every filter has a kernel handle; whether the driver behind it answers is the scenario's.
  OfferKsObject();
  pinDrivers_.reserve(scenario.pins.size());
  for (std::size_t i = 0; i < scenario.pins.size(); ++i) {
    const PinConfig& config = scenario.pins[i];
    // AddPin numbers pins from 0 in call order and pinDrivers_ grows in step, so i is both the
    // pin's number and its driver's index. Adding one without the other would send requests to the
    // wrong driver.
    fakes::FakePin& pin = AddPin(config.direction);
    // Every pin shares faults_ and remote_ with the filter driver, so a key press read on one road
    // is gone for the other.
    pinDrivers_.emplace_back(static_cast<int>(i), config, DriverContext{&faults_, &remote_, log});
    // A refusing pin keeps its driver, so the indices of later pins do not shift.
    if (config.query != PinConfig::Query::Gives) {
      pin.SetPropertySetAnswer(E_NOINTERFACE);
      pin.SetPointerLeftOnFailure(config.query == PinConfig::Query::RefusesLeavingPointer);
    }
  }
}

SimTuner::~SimTuner() = default;

HRESULT SimTuner::PinQuerySupported(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD* typeSupport) {
  // No range check: the number comes from the property set AddPin made.
  return pinDrivers_[static_cast<std::size_t>(pin)].QuerySupported(turn, set, id, typeSupport);
}

HRESULT SimTuner::PinSet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                         DWORD dataLength) {
  return pinDrivers_[static_cast<std::size_t>(pin)].Set(turn, set, id, instanceLength, propertyData, dataLength);
}

HRESULT SimTuner::PinGet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                         DWORD dataLength, DWORD* bytesReturned) {
  return pinDrivers_[static_cast<std::size_t>(pin)].Get(turn, set, id, instanceLength, propertyData, dataLength,
                                                        bytesReturned);
}

HRESULT SimTuner::DeviceControl(const Turn& turn, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                                ULONG* bytesReturned) {
  return driver_.Handle(turn, ioControl, in, inLength, out, outLength, bytesReturned);
}

}  // namespace tuner
