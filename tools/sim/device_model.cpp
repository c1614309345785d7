// The driver model: answers, faults, the remote, and the decoding of each request for the trace.
#include "device_model.h"

#include <algorithm>
#include <cstring>

#include "device/property_sets.h"
#include "names.h"

namespace sim {
namespace {

using bdaext::TunerExtDiSEqCBuffer;

std::string ValueText(std::int64_t value) { return Hex32(static_cast<std::uint32_t>(value)); }

// "KSPROPSETID_TunerExtA:TUNEREXT_DISEQC", or the number of a property the sets do not have.
std::string PinPropertyName(REFGUID set, DWORD id) {
  std::optional<Property> property = PinProperty(id);
  return SetName(set) + ":" + (property ? PropertyName(*property) : std::to_string(id));
}

std::optional<Road> PinRoadOf(REFGUID set) {
  if (set == bdaext::KSPROPSETID_TunerExtA) return Road::PinA;
  if (set == bdaext::KSPROPSETID_TunerExtB) return Road::PinB;
  return std::nullopt;
}

void Finish(Event& event, HRESULT result) {
  event.failed = result != S_OK;
  event.text += " " + ResultName(result);
  event.fields["result"] = ResultName(result);
}

}  // namespace

// ---- Creation gate --------------------------------------------------------------------------------

namespace {
constexpr std::chrono::milliseconds kLongestGateHold{50};
}

void CreationGate::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  host_ = std::this_thread::get_id();
}

void CreationGate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = false;
  opened_.notify_all();
}

void CreationGate::PassIfAllowed() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!closed_ || std::this_thread::get_id() == host_) return;
  opened_.wait_for(lock, kLongestGateHold, [this] { return !closed_; });
}

// ---- Faults and remote --------------------------------------------------------------------------

HRESULT DriverFaults::Judge(Property property) {
  if (std::find(faults_.reject.begin(), faults_.reject.end(), property) != faults_.reject.end()) return E_FAIL;
  if (faults_.failEvery == 0) return S_OK;
  if (!faults_.failOnly.empty() &&
      std::find(faults_.failOnly.begin(), faults_.failOnly.end(), property) == faults_.failOnly.end()) {
    return S_OK;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ++counted_;
  return counted_ % faults_.failEvery == 0 ? E_FAIL : S_OK;
}

RemoteModel::Reading RemoteModel::Next(double nowMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto held = [&](std::int32_t code) {
    return Reading{remote_.heldValue ? *remote_.heldValue : static_cast<std::int64_t>(code), false};
  };
  if (poll_ < remote_.polls.size()) {
    const RemoteReport& report = remote_.polls[poll_++];
    switch (report.kind) {
      case RemoteReport::Kind::Code:
        lastCode_ = report.code;
        return Reading{report.code, false};
      case RemoteReport::Kind::Held:
        return held(lastCode_);
      case RemoteReport::Kind::None:
        break;
    }
    return Reading{remote_.noKeyValue, true};
  }
  ++poll_;
  if (nextPress_ < remote_.presses.size() && remote_.presses[nextPress_].timeMs <= nowMs) {
    lastPress_ = &remote_.presses[nextPress_++];
    lastCode_ = lastPress_->code;
    return Reading{lastPress_->code, false};
  }
  if (lastPress_ != nullptr && nowMs <= lastPress_->timeMs + lastPress_->heldMs) return held(lastPress_->code);
  return Reading{remote_.noKeyValue, true};
}

// ---- Pin road -----------------------------------------------------------------------------------

SimPropertySet::SimPropertySet(int pin, const PinConfig& config, DriverContext context)
    : pin_(pin), road_(config.set), context_(context) {
  if (!road_) return;
  for (int id = 0; id < kPinPropertyCount; ++id) {
    // Support "none" is an answer too: the driver knows the property and offers nothing.
    SetSupport(RoadSet(*road_), static_cast<DWORD>(id), config.support[id]);
  }
}

bool SimPropertySet::Answers(REFGUID set) const { return road_ && RoadSet(*road_) == set; }

Event SimPropertySet::Request(const char* verb, REFGUID set, DWORD id) const {
  Event event;
  event.source = "driver";
  event.requestKind = std::string(verb) + " " + PinPropertyName(set, id);
  event.road = PinRoadOf(set);
  event.text = "pin " + std::to_string(pin_) + " " + event.requestKind;
  event.fields = {{"event", verb}, {"pin", pin_}, {"set", SetName(set)}, {"property", PinPropertyName(set, id)}};
  return event;
}

HRESULT STDMETHODCALLTYPE SimPropertySet::QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) {
  context_.gate->PassIfAllowed();
  DWORD support = 0;
  const HRESULT result = FakePropertySet::QuerySupported(set, id, &support);
  Event event = Request("QuerySupported", set, id);
  if (result == S_OK) {
    event.text += " -> " + SupportName(support);
    event.fields["support"] = SupportName(support);
    if (typeSupport != nullptr) *typeSupport = support;
  }
  Finish(event, result);
  // Detection's answers are not faults of the driver: only Set and Get count as failed requests.
  event.failed = false;
  context_.trace->Emit(std::move(event));
  return result;
}

HRESULT STDMETHODCALLTYPE SimPropertySet::Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength,
                                              LPVOID propertyData, DWORD dataLength) {
  context_.gate->PassIfAllowed();
  Event event = Request("Set", set, id);
  const auto* value = static_cast<const std::uint8_t*>(propertyData);
  if (id == bdaext::TUNEREXT_DISEQC && value != nullptr && dataLength >= sizeof(TunerExtDiSEqCBuffer)) {
    TunerExtDiSEqCBuffer buffer{};
    std::memcpy(&buffer, value, sizeof(buffer));
    const std::size_t shown = std::min<std::size_t>(buffer.length, sizeof(buffer.message));
    event.text += " " + Hex(buffer.message, shown) + " length " + std::to_string(buffer.length) + " last " +
                  std::to_string(buffer.lastTransmission);
    event.fields["bytes"] = Hex(buffer.message, shown);
    event.fields["length"] = buffer.length;
    event.fields["last"] = buffer.lastTransmission;
  } else if (id == bdaext::TUNEREXT_REMOTE_CONTROL && value != nullptr && dataLength >= 1) {
    const char* control = value[0] == bdaext::kRemoteReceptionStart  ? "start"
                          : value[0] == bdaext::kRemoteReceptionStop ? "stop"
                                                                     : "?";
    event.text += std::string(" ") + control + " (" + Hex(value, 1) + ")";
    event.fields["control"] = control;
  } else {
    event.text += " value " + (value != nullptr ? Hex(value, dataLength) : std::string("null"));
    event.fields["value"] = value != nullptr ? Hex(value, dataLength) : "";
  }
  event.text += " instance " + std::to_string(instanceLength) + " bytes";
  event.fields["instanceLength"] = instanceLength;
  event.fields["valueLength"] = dataLength;
  (void)instanceData;
  std::optional<Property> property = PinProperty(id);
  const HRESULT result = !Answers(set) || !property ? E_NOTIMPL : context_.faults->Judge(*property);
  Finish(event, result);
  context_.trace->Emit(std::move(event));
  return result;
}

HRESULT STDMETHODCALLTYPE SimPropertySet::Get(REFGUID set, DWORD id, LPVOID /*instanceData*/, DWORD instanceLength,
                                              LPVOID propertyData, DWORD dataLength, DWORD* bytesReturned) {
  context_.gate->PassIfAllowed();
  Event event = Request("Get", set, id);
  event.fields["instanceLength"] = instanceLength;
  event.fields["valueLength"] = dataLength;
  std::optional<Property> property = PinProperty(id);
  HRESULT result = E_NOTIMPL;
  if (Answers(set) && id == bdaext::TUNEREXT_REMOTE_CODE && propertyData != nullptr &&
      dataLength >= sizeof(bdaext::TunerExtRemoteValue)) {
    event.remotePoll = true;
    result = context_.faults->Judge(*property);
    // A failed read leaves the value as it was, as the driver would.
    if (result == S_OK) {
      const RemoteModel::Reading reading = context_.remote->Next(context_.trace->NowMs());
      const auto code = static_cast<std::uint32_t>(reading.value);
      std::memcpy(static_cast<std::uint8_t*>(propertyData) + offsetof(bdaext::TunerExtRemoteValue, code), &code,
                  sizeof(code));
      if (bytesReturned != nullptr) *bytesReturned = sizeof(bdaext::TunerExtRemoteValue);
      event.idle = reading.idle;
      event.text += std::string(" -> ") + (reading.idle ? "no key " : "") + ValueText(reading.value);
      event.fields["code"] = ValueText(reading.value);
    }
  } else if (Answers(set) && property) {
    result = context_.faults->Judge(*property);
  }
  Finish(event, result);
  context_.trace->Emit(std::move(event));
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
  context_.gate->PassIfAllowed();
  Event event;
  event.source = "driver";
  event.road = Road::Filter;
  GUID set{};
  if (input != nullptr && inputLength >= sizeof(GUID)) std::memcpy(&set, input, sizeof(set));
  std::optional<Property> property = FilterProperty(set);
  const std::string setName = input != nullptr && inputLength >= sizeof(GUID) ? SetName(set) : "(no set)";
  event.requestKind = "DeviceControl " + setName;
  event.text = event.requestKind;
  event.fields = {{"event", "DeviceControl"}, {"set", setName}, {"inLength", inputLength}, {"outLength", outputLength}};
  if (ioControl != IOCTL_KS_PROPERTY) {
    event.text += " ioctl " + Hex32(ioControl);
    event.fields["ioctl"] = Hex32(ioControl);
  }
  const auto* in = static_cast<const std::uint8_t*>(input);
  if (property == Property::FilterDiSEqC && inputLength >= sizeof(bdaext::FilterDiSEqCRequest)) {
    bdaext::FilterDiSEqCRequest request{};
    std::memcpy(&request, in, sizeof(request));
    const std::size_t shown = std::min<std::size_t>(request.length, sizeof(request.message));
    event.text += " " + Hex(request.message, shown) + " length " + std::to_string(request.length);
    event.fields["bytes"] = Hex(request.message, shown);
    event.fields["length"] = request.length;
  } else if (inputLength >= sizeof(bdaext::FilterRequestHeader)) {
    bdaext::FilterRequestHeader header{};
    std::memcpy(&header, in, sizeof(header));
    if (header.id != 0 || header.flags != 0) {
      event.text += " Id " + std::to_string(header.id) + " Flags " + Hex32(header.flags);
    }
    event.fields["id"] = header.id;
    event.fields["flags"] = header.flags;
  }
  event.text += " in " + std::to_string(inputLength) + " out " + std::to_string(outputLength);

  HRESULT result = property ? context_.faults->Judge(*property) : E_NOTIMPL;
  if (result == S_OK && ioControl != IOCTL_KS_PROPERTY) result = E_INVALIDARG;
  const auto* out = static_cast<const std::uint8_t*>(output);
  if (result == S_OK && property == Property::FilterRemote) {
    event.remotePoll = true;
    if (output != nullptr && outputLength >= sizeof(bdaext::FilterRemoteCode)) {
      const RemoteModel::Reading reading = context_.remote->Next(context_.trace->NowMs());
      const auto code = static_cast<bdaext::FilterRemoteCode>(reading.value);
      std::memcpy(output, &code, sizeof(code));
      if (bytesReturned != nullptr) *bytesReturned = sizeof(code);
      event.idle = reading.idle;
      event.text += std::string(" -> ") + (reading.idle ? "no key " : "") + ValueText(reading.value);
      event.fields["code"] = ValueText(reading.value);
    }
  } else if (result == S_OK) {
    result = answers_.Handle(ioControl, input, inputLength, output, outputLength, bytesReturned);
    if (property == Property::FilterMac && out != nullptr && outputLength >= bdaext::kFilterMacLength) {
      std::string mac = Hex(out, bdaext::kFilterMacLength);
      std::replace(mac.begin(), mac.end(), ' ', ':');
      event.text += " -> " + mac;
      event.fields["mac"] = mac;
    } else if (property == Property::FilterDeviceId && out != nullptr &&
               outputLength >= sizeof(bdaext::FilterDeviceIdentity)) {
      bdaext::FilterDeviceIdentity identity{};
      std::memcpy(&identity, out, sizeof(identity));
      event.text += " -> vendor " + Hex32(identity.vendorId) + " product " + Hex32(identity.productId) + " variant " +
                    std::to_string(identity.variant);
      event.fields["vendor"] = Hex32(identity.vendorId);
      event.fields["product"] = Hex32(identity.productId);
      event.fields["variant"] = identity.variant;
    }
  }
  Finish(event, result);
  context_.trace->Emit(std::move(event));
  return result;
}

// ---- The tuner ----------------------------------------------------------------------------------

namespace {

HRESULT DispatchToDriver(void* context, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                         ULONG* bytesReturned) {
  return static_cast<SimFilterDriver*>(context)->Handle(ioControl, in, inLength, out, outLength, bytesReturned);
}

}  // namespace

SimTuner::SimTuner(const Scenario& scenario, Trace* trace)
    : faults_(scenario.faults),
      remote_(scenario.remote),
      driver_(scenario, DriverContext{trace, &faults_, &remote_, &gate_}),
      handle_(&DispatchToDriver, &driver_),
      ksObject_(handle_.get()) {
  // Every filter has a kernel handle; whether the driver behind it answers is the scenario's.
  filter_.SetKsObject(&ksObject_);
  for (std::size_t i = 0; i < scenario.pins.size(); ++i) {
    propertySets_.push_back(std::make_unique<SimPropertySet>(static_cast<int>(i), scenario.pins[i],
                                                             DriverContext{trace, &faults_, &remote_, &gate_}));
    pins_.push_back(std::make_unique<fakes::FakePin>(scenario.pins[i].direction, propertySets_.back().get()));
    filter_.AddPin(pins_.back().get());
  }
}

SimTuner::~SimTuner() = default;

bool SimTuner::referencesBack() const {
  bool back = filter_.refs() == fakes::kTestReference && !filter_.overReleased() && filter_.enumeratorsAlive() == 0 &&
              ksObject_.refs() == fakes::kTestReference && !ksObject_.overReleased();
  for (const auto& pin : pins_) back = back && pin->refs() == fakes::kTestReference && !pin->overReleased();
  for (const auto& set : propertySets_) back = back && set->refs() == fakes::kTestReference && !set->overReleased();
  return back;
}

}  // namespace sim
