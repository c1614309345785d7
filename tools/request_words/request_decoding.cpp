// The layouts behind each request, read back into words. A remote read counts as idle when its code
// is one the plug-in takes for "no key", whatever the driver meant by it.
#include "tools/driver_request/request_decoding.h"

#include <algorithm>
#include <cstring>

#include "device/property_sets.h"
#include "tools/driver_request/diseqc_line.h"

namespace tools {
namespace {

using Kind = DriverRequest::Kind;

void Finish(RequestLine& event, HRESULT result) {
  event.failed = result != S_OK;
  event.text += " " + ResultName(result);
  event.fields["result"] = ResultName(result);
}

nlohmann::json PinField(int pin) {
  if (pin == kOnFilter) return "filter";
  if (pin < 0) return "?";
  return pin;
}

template <class T>
T Read(const void* bytes) {
  T value{};
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// The bytes a pin request carried: Set's value sent, Get's value as the driver left it.
const std::vector<std::uint8_t>& PinValue(const DriverRequest& request) {
  return request.kind == Kind::Get ? request.answer : request.sent;
}

const std::uint8_t* BytesOf(const std::vector<std::uint8_t>& bytes) { return bytes.empty() ? nullptr : bytes.data(); }

// Reads the value a Set carried into the event; a DiSEqC message's bytes also into `message`, so that
// their words can end the line.
void DecodeSetValue(const DriverRequest& request, RequestLine& event, std::vector<std::uint8_t>& message) {
  const std::uint8_t* value = BytesOf(request.sent);
  const auto length = static_cast<DWORD>(request.sent.size());
  if (request.id == bdaext::TUNEREXT_DISEQC && value != nullptr && length >= sizeof(bdaext::TunerExtDiSEqCBuffer)) {
    const auto buffer = Read<bdaext::TunerExtDiSEqCBuffer>(value);
    const std::size_t shown = std::min<std::size_t>(buffer.length, sizeof(buffer.message));
    event.text += " " + Hex(buffer.message, shown) + " length " + std::to_string(buffer.length) + " last " +
                  std::to_string(buffer.lastTransmission);
    event.fields["bytes"] = Hex(buffer.message, shown);
    event.fields["length"] = buffer.length;
    event.fields["last"] = buffer.lastTransmission;
    message.assign(buffer.message, buffer.message + shown);
  } else if (request.id == bdaext::TUNEREXT_REMOTE_CONTROL && value != nullptr && length >= 1) {
    const char* control = value[0] == bdaext::kRemoteReceptionStart  ? "start"
                          : value[0] == bdaext::kRemoteReceptionStop ? "stop"
                                                                     : "?";
    event.text += std::string(" ") + control + " (" + Hex(value, 1) + ")";
    event.fields["control"] = control;
  } else {
    event.text += " value " + (value != nullptr ? Hex(value, length) : std::string("null"));
    event.fields["value"] = value != nullptr ? Hex(value, length) : "";
  }
}

// A remote poll answered S_OK with fewer bytes than its value holds: the buffer still holds what the
// plug-in kept from before, and the line says so.
void MarkShortPoll(ULONG returned, std::size_t holds, RequestLine& event) {
  if (returned >= holds) return;
  event.shortPoll = true;
  event.text += " (" + std::to_string(returned) + " of " + std::to_string(holds) + " bytes returned)";
  event.fields["bytesReturned"] = returned;
}

// A pin road's remote read: a Get of TUNEREXT_REMOTE_CODE on a TunerExt set, with room for the value.
bool IsRemoteRead(const DriverRequest& request) {
  return request.kind == Kind::Get && PinRoadOf(request.set) && request.id == bdaext::TUNEREXT_REMOTE_CODE &&
         request.answer.size() >= sizeof(bdaext::TunerExtRemoteValue);
}

// The filter's answer to a remote read, when the request is one that was answered.
std::optional<bdaext::FilterRemoteCode> FilterRemoteAnswer(const DriverRequest& request) {
  if (request.sent.size() < sizeof(GUID) || request.result != S_OK ||
      request.answer.size() < sizeof(bdaext::FilterRemoteCode) ||
      FilterProperty(Read<GUID>(request.sent.data())) != Property::FilterRemote) {
    return std::nullopt;
  }
  return Read<bdaext::FilterRemoteCode>(request.answer.data());
}

bool IsIdlePinRead(const DriverRequest& request) {
  return IsRemoteRead(request) && request.result == S_OK &&
         Read<bdaext::TunerExtRemoteValue>(request.answer.data()).code == bdaext::kTunerExtNoKey;
}

bool IsIdleFilterRead(const DriverRequest& request) {
  const std::optional<bdaext::FilterRemoteCode> code = FilterRemoteAnswer(request);
  return code && (*code == bdaext::kFilterRemoteNoKey || *code == bdaext::kFilterRemoteNoKeyAlt);
}

void DecodeRemoteCode(const DriverRequest& request, RequestLine& event) {
  event.remotePoll = true;
  if (request.result != S_OK) return;
  const auto code = Read<bdaext::TunerExtRemoteValue>(request.answer.data()).code;
  event.idle = IsIdlePinRead(request);
  event.text += std::string(" -> ") + (event.idle ? "no key " : "") + Hex32(code);
  event.fields["code"] = Hex32(code);
  MarkShortPoll(request.bytesReturned, sizeof(bdaext::TunerExtRemoteValue), event);
}

RequestLine DecodePinRequest(const DriverRequest& request) {
  const char* verb = RequestVerb(request.kind);
  std::vector<std::uint8_t> diseqc;
  RequestLine event;
  event.requestKind = std::string(verb) + " " + PinPropertyName(request.set, request.id);
  event.road = PinRoadOf(request.set);
  event.text = PinText(request.pin) + " " + event.requestKind;
  event.fields = {{"event", verb},
                  {"pin", PinField(request.pin)},
                  {"set", SetName(request.set)},
                  {"property", PinPropertyName(request.set, request.id)}};
  switch (request.kind) {
    case Kind::QuerySupported:
      if (request.result == S_OK) {
        event.text += " -> " + SupportName(request.support);
        event.fields["support"] = SupportName(request.support);
      }
      Finish(event, request.result);
      // The answers to detection's questions are not faults of the driver: only Set and Get count.
      event.failed = false;
      return event;
    case Kind::DeviceControl:  // not a pin request: DecodeRequest decodes it apart
    case Kind::Set:
      DecodeSetValue(request, event, diseqc);
      event.text += " instance " + std::to_string(request.instanceLength) + " bytes";
      break;
    case Kind::Get:
      if (IsRemoteRead(request)) DecodeRemoteCode(request, event);
      break;
  }
  event.fields["instanceLength"] = request.instanceLength;
  event.fields["valueLength"] = PinValue(request).size();
  Finish(event, request.result);
  if (!diseqc.empty()) AddDiSEqCWords(event.text, event.fields, diseqc.data(), diseqc.size());
  return event;
}

RequestLine DecodeDeviceControl(const DriverRequest& request) {
  RequestLine event;
  event.road = Road::Filter;
  const std::uint8_t* in = BytesOf(request.sent);
  const std::uint8_t* out = BytesOf(request.answer);
  const auto inputLength = static_cast<ULONG>(request.sent.size());
  const auto outputLength = static_cast<ULONG>(request.answer.size());
  const bool hasSet = in != nullptr && inputLength >= sizeof(GUID);
  const GUID set = hasSet ? Read<GUID>(in) : GUID{};
  const std::optional<Property> property = FilterProperty(set);  // none for the empty GUID
  const std::string setName = hasSet ? SetName(set) : "(no set)";
  event.requestKind = "DeviceControl " + setName;
  event.text = event.requestKind;
  event.fields = {{"event", "DeviceControl"}, {"set", setName}, {"inLength", inputLength}, {"outLength", outputLength}};
  if (request.ioControl != IOCTL_KS_PROPERTY) {
    event.text += " ioctl " + Hex32(request.ioControl);
    event.fields["ioctl"] = Hex32(request.ioControl);
  }
  if (property == Property::FilterDiSEqC && inputLength >= sizeof(bdaext::FilterDiSEqCRequest)) {
    const auto message = Read<bdaext::FilterDiSEqCRequest>(in);
    const std::size_t shown = std::min<std::size_t>(message.length, sizeof(message.message));
    event.text += " " + Hex(message.message, shown) + " length " + std::to_string(message.length);
    event.fields["bytes"] = Hex(message.message, shown);
    event.fields["length"] = message.length;
  } else if (in != nullptr && inputLength >= sizeof(bdaext::FilterRequestHeader)) {
    const auto header = Read<bdaext::FilterRequestHeader>(in);
    if (header.id != 0 || header.flags != 0) {
      event.text += " Id " + std::to_string(header.id) + " Flags " + Hex32(header.flags);
    }
    event.fields["id"] = header.id;
    event.fields["flags"] = header.flags;
  }
  event.text += " in " + std::to_string(inputLength) + " out " + std::to_string(outputLength);

  if (property == Property::FilterRemote) event.remotePoll = true;
  if (request.result == S_OK && out != nullptr) {
    if (property == Property::FilterRemote && outputLength >= sizeof(bdaext::FilterRemoteCode)) {
      const auto code = Read<bdaext::FilterRemoteCode>(out);
      event.idle = IsIdleFilterRead(request);
      const std::string value = Hex32(static_cast<std::uint32_t>(code));
      event.text += std::string(" -> ") + (event.idle ? "no key " : "") + value;
      event.fields["code"] = value;
      MarkShortPoll(request.bytesReturned, sizeof(bdaext::FilterRemoteCode), event);
    } else if (property == Property::FilterMac && outputLength >= bdaext::kFilterMacLength) {
      event.text += " -> " + MacText(out);
      event.fields["mac"] = MacText(out);
    } else if (property == Property::FilterDeviceId && outputLength >= sizeof(bdaext::FilterDeviceIdentity)) {
      const auto identity = Read<bdaext::FilterDeviceIdentity>(out);
      event.text += " -> vendor " + Hex32(identity.vendorId) + " product " + Hex32(identity.productId) + " variant " +
                    std::to_string(identity.variant);
      event.fields["vendor"] = Hex32(identity.vendorId);
      event.fields["product"] = Hex32(identity.productId);
      event.fields["variant"] = identity.variant;
    }
  }
  Finish(event, request.result);
  if (property == Property::FilterDiSEqC && inputLength >= sizeof(bdaext::FilterDiSEqCRequest)) {
    const auto message = Read<bdaext::FilterDiSEqCRequest>(in);
    AddDiSEqCWords(event.text, event.fields, message.message,
                   std::min<std::size_t>(message.length, sizeof(message.message)));
  }
  return event;
}

}  // namespace

RequestLine DecodeRequest(const DriverRequest& request) {
  return request.kind == Kind::DeviceControl ? DecodeDeviceControl(request) : DecodePinRequest(request);
}

bool IsIdleRead(const DriverRequest& request) {
  return request.kind == Kind::DeviceControl ? IsIdleFilterRead(request) : IsIdlePinRead(request);
}

}  // namespace tools
