// The driver model: answers, faults, the remote, and the decoding of each request for the trace.
#include "device_model.h"

#include <algorithm>
#include <cstring>

#include "device/property_sets.h"
#include "tools/trace/request_event.h"

namespace sim {

using tools::DriverRequest;
using tools::Event;
using PinKind = DriverRequest::Kind;

// ---- Faults and remote --------------------------------------------------------------------------

HRESULT DriverFaults::Judge(Property property) {
  // Rejected properties fail before the counter is touched, so they do not shift which of the
  // other requests fail.
  if (std::find(faults_.reject.begin(), faults_.reject.end(), property) != faults_.reject.end()) return E_FAIL;
  // Zero turns the counted faults off, and leaving here also keeps the modulo below from dividing
  // by zero.
  if (faults_.failEvery == 0) return S_OK;
  // An empty failOnly means that every property counts; otherwise only the listed ones do.
  if (!faults_.failOnly.empty() &&
      std::find(faults_.failOnly.begin(), faults_.failOnly.end(), property) == faults_.failOnly.end()) {
    return S_OK;
  }
  // One counter serves all pins and the filter driver, and requests may come from more than one
  // thread. With failEvery 3, the third, sixth and ninth counted requests fail, whichever property
  // they name.
  std::lock_guard<std::mutex> lock(mutex_);
  ++counted_;
  return counted_ % faults_.failEvery == 0 ? E_FAIL : S_OK;
}

// Each call stands for one read and moves the model on. The poll reports are used up first;
// presses that fall due meanwhile wait and are delivered afterwards.
std::int64_t RemoteModel::Next(double nowMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto held = [&](std::int32_t code) {
    return remote_.heldValue ? *remote_.heldValue : static_cast<std::int64_t>(code);
  };
  if (poll_ < remote_.polls.size()) {
    const RemoteReport& report = remote_.polls[poll_++];
    switch (report.kind) {
      case RemoteReport::Kind::Code:
        // Remembered so that a later "held" report can repeat it. A "none" report in between does
        // not clear it.
        lastCode_ = report.code;
        return report.code;
      case RemoteReport::Kind::Held:
        return held(lastCode_);
      case RemoteReport::Kind::None:
        break;
    }
    return remote_.noKeyValue;
  }
  ++poll_;
  // At most one press is delivered per read, even if several are due: presses at 100 and 110 ms,
  // read at 150 and 200, give the first code and then the second.
  if (nextPress_ < remote_.presses.size() && remote_.presses[nextPress_].timeMs <= nowMs) {
    // The pointer stays valid because remote_ is the model's own copy and its presses are not
    // changed after construction.
    lastPress_ = &remote_.presses[nextPress_++];
    lastCode_ = lastPress_->code;
    return lastPress_->code;
  }
  // The hold counts from the planned press time, not from the read that delivered it. For a single
  // press at 100 ms held for 300, reads at 120, 220 and 401 give the code, the held value and the
  // no-key value.
  if (lastPress_ != nullptr && nowMs <= lastPress_->timeMs + lastPress_->heldMs) return held(lastPress_->code);
  return remote_.noKeyValue;
}

// ---- Pin road -----------------------------------------------------------------------------------

namespace {

// A request as the driver answered it: into the trace, then into the log.
void Answered(const DriverContext& context, const DriverRequest& request) {
  // A silent trace saves the work of building the event, but the log gets the request regardless.
  if (!context.trace->silent()) context.trace->Emit(tools::RequestEvent(request));
  context.log->Request(request);
}

}  // namespace

SimPropertySet::SimPropertySet(int pin, const PinConfig& config, DriverContext context)
    : pin_(pin), road_(config.set), context_(context) {
  // Without a road, Answers is false for every set, so Set and Get return E_NOTIMPL.
  if (!road_) return;
  for (int id = 0; id < kPinPropertyCount; ++id) {
    // Support "none" is an answer too: the driver knows the property and offers nothing.
    SetSupport(tools::RoadSet(*road_), static_cast<DWORD>(id), config.support[id]);
  }
}

bool SimPropertySet::Answers(REFGUID set) const { return road_ && tools::RoadSet(*road_) == set; }

// Support queries bypass DriverFaults: they neither fail by its rules nor advance its counter.
HRESULT STDMETHODCALLTYPE SimPropertySet::QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) {
  context_.gate->Pass();
  // A local takes the answer so that the request can record it even when the caller passed null.
  // The caller's variable is written only on success.
  DWORD support = 0;
  const HRESULT result = FakePropertySet::QuerySupported(set, id, &support);
  if (result == S_OK && typeSupport != nullptr) *typeSupport = support;
  DriverRequest request = tools::PinRequest(PinKind::QuerySupported, pin_, set, id);
  request.support = support;
  request.result = result;
  Answered(context_, request);
  return result;
}

HRESULT STDMETHODCALLTYPE SimPropertySet::Set(REFGUID set, DWORD id, LPVOID /*instanceData*/, DWORD instanceLength,
                                              LPVOID propertyData, DWORD dataLength) {
  context_.gate->Pass();
  std::optional<Property> property = tools::PinProperty(id);
  // The written data is not stored; it only goes into the recorded request. A foreign set or an
  // unknown id is refused without reaching Judge, so it is not counted.
  const HRESULT result = !Answers(set) || !property ? E_NOTIMPL : context_.faults->Judge(*property);
  DriverRequest request = tools::PinRequest(PinKind::Set, pin_, set, id, instanceLength, propertyData, dataLength);
  request.result = result;
  Answered(context_, request);
  return result;
}

HRESULT STDMETHODCALLTYPE SimPropertySet::Get(REFGUID set, DWORD id, LPVOID /*instanceData*/, DWORD instanceLength,
                                              LPVOID propertyData, DWORD dataLength, DWORD* bytesReturned) {
  context_.gate->Pass();
  std::optional<Property> property = tools::PinProperty(id);
  HRESULT result = E_NOTIMPL;
  DWORD returned = 0;
  if (Answers(set) && id == bdaext::TUNEREXT_REMOTE_CODE && propertyData != nullptr &&
      dataLength >= sizeof(bdaext::TunerExtRemoteValue)) {
    // The dereference relies on PinProperty knowing TUNEREXT_REMOTE_CODE.
    result = context_.faults->Judge(*property);
    // A failed read leaves the value as it was, as the driver would.
    if (result == S_OK) {
      // Next runs only once Judge has agreed, so a failed read uses up no poll report and no
      // press.
      const auto code = static_cast<std::uint32_t>(context_.remote->Next(context_.trace->NowMs()));
      // Only the code member is written, though the returned size covers the whole structure. A
      // code kept as -1 arrives as 0xFFFFFFFF.
      std::memcpy(static_cast<std::uint8_t*>(propertyData) + offsetof(bdaext::TunerExtRemoteValue, code), &code,
                  sizeof(code));
      returned = sizeof(bdaext::TunerExtRemoteValue);
      if (bytesReturned != nullptr) *bytesReturned = returned;
    }
  } else if (Answers(set) && property) {
    result = context_.faults->Judge(*property);
  }
  // Built after the answer is written, so that it is made from the buffer as the caller gets it
  // back.
  DriverRequest request = tools::PinRequest(PinKind::Get, pin_, set, id, instanceLength, propertyData, dataLength);
  request.result = result;
  request.bytesReturned = returned;
  Answered(context_, request);
  return result;
}

// ---- Filter road --------------------------------------------------------------------------------

SimFilterDriver::SimFilterDriver(const Scenario& scenario, DriverContext context) : context_(context) {
  if (scenario.mac) answers_.SetMac(*scenario.mac);
  if (scenario.identity) {
    answers_.SetIdentity(scenario.identity->vendor, scenario.identity->product, scenario.identity->variant);
  }
}

HRESULT SimFilterDriver::Handle(ULONG ioControl, void* input, ULONG inputLength, void* output, ULONG outputLength,
                                ULONG* bytesReturned) {
  context_.gate->Pass();
  GUID set{};
  // A missing or short input leaves the GUID zeroed, so nothing is read past the buffer and the
  // request ends as E_NOTIMPL.
  if (input != nullptr && inputLength >= sizeof(GUID)) std::memcpy(&set, input, sizeof(set));
  const std::optional<Property> property = tools::FilterProperty(set);  // none for the empty GUID
  HRESULT result = property ? context_.faults->Judge(*property) : E_NOTIMPL;
  // Checked after Judge, so a request with the wrong control code can still advance the fault
  // counter.
  if (result == S_OK && ioControl != IOCTL_KS_PROPERTY) result = E_INVALIDARG;
  if (result == S_OK && property == Property::FilterRemote) {
    if (output != nullptr && outputLength >= sizeof(bdaext::FilterRemoteCode)) {
      const auto code = static_cast<bdaext::FilterRemoteCode>(context_.remote->Next(context_.trace->NowMs()));
      std::memcpy(output, &code, sizeof(code));
      if (bytesReturned != nullptr) *bytesReturned = sizeof(code);
    }
  } else if (result == S_OK) {
    // The shared fake sees only requests that passed the fault check, and its own result replaces
    // S_OK.
    result = answers_.Handle(ioControl, input, inputLength, output, outputLength, bytesReturned);
  }
  DriverRequest request = tools::DeviceControlRequest(ioControl, input, inputLength, output, outputLength);
  request.result = result;
  request.bytesReturned = bytesReturned != nullptr ? *bytesReturned : 0;
  Answered(context_, request);
  return result;
}

// ---- The tuner ----------------------------------------------------------------------------------

namespace {

// The context must be the SimFilterDriver whose address SimTuner's constructor gave to the handle;
// the cast cannot check it.
HRESULT DispatchToDriver(void* context, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                         ULONG* bytesReturned) {
  return static_cast<SimFilterDriver*>(context)->Handle(ioControl, in, inLength, out, outLength, bytesReturned);
}

}  // namespace

// The initialisers hand out addresses of other members, so the declaration order in the class
// matters: driver_ uses faults_, remote_ and gate_, and handle_ uses driver_. Destruction runs
// backwards, so the filter goes before the pins, and the pins before the property sets they point
// to.
SimTuner::SimTuner(const Scenario& scenario, tools::Trace* trace, ReplayLog* log, Simulation* simulation)
    : faults_(scenario.faults),
      remote_(scenario.remote),
      gate_(simulation),
      driver_(scenario, DriverContext{trace, &faults_, &remote_, &gate_, log}),
      handle_(&DispatchToDriver, &driver_),
      ksObject_(handle_.get()) {
  // Every filter has a kernel handle; whether the driver behind it answers is the scenario's.
  filter_.SetKsObject(&ksObject_);
  for (std::size_t i = 0; i < scenario.pins.size(); ++i) {
    // Holding each object by unique_ptr keeps its address fixed while the vectors grow, which the
    // raw pointers given to the pins and the filter need.
    propertySets_.push_back(std::make_unique<SimPropertySet>(static_cast<int>(i), scenario.pins[i],
                                                             DriverContext{trace, &faults_, &remote_, &gate_, log}));
    pins_.push_back(std::make_unique<fakes::FakePin>(scenario.pins[i].direction, propertySets_.back().get()));
    // The property set still exists in this case, but the pin answers a query for it with
    // E_NOINTERFACE.
    if (scenario.pins[i].query != PinConfig::Query::Gives) {
      pins_.back()->SetPropertySetAnswer(E_NOINTERFACE);
      pins_.back()->SetPointerLeftOnFailure(scenario.pins[i].query == PinConfig::Query::RefusesLeavingPointer);
    }
    filter_.AddPin(pins_.back().get());
  }
}

SimTuner::~SimTuner() = default;

bool SimTuner::referencesBack() const { return ReferencesBack(filter_, ksObject_, pins_, propertySets_); }

}  // namespace sim
