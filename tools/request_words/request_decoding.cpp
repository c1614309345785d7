// The layouts behind each request, read back into words. A remote read counts as idle when its code
// is one the plug-in takes for "no key", whatever the driver meant by it.
#include "tools/request_words/request_decoding.h"

#include <algorithm>
#include <cstring>

#include "device/property_sets.h"
#include "tools/request_words/diseqc_line.h"
#include "tools/request_words/names.h"
#include "tools/request_words/request_names.h"

namespace tools {
namespace {

using Kind = DriverRequest::Kind;

void Finish(RequestLine& line, HRESULT result) {
  line.failed = result != S_OK;
  line.text += " " + ResultName(result);
  line.fields["result"] = ResultName(result);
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

// Reads the value a Set carried into the line; a DiSEqC message's bytes also into `message`, so that
// their words can end the line.
void DecodeSetValue(const DriverRequest& request, RequestLine& line, std::vector<std::uint8_t>& message) {
  const std::uint8_t* value = BytesOf(request.sent);
  const auto length = static_cast<DWORD>(request.sent.size());
  if (request.id == bdaext::TUNEREXT_DISEQC && value != nullptr && length >= sizeof(bdaext::TunerExtDiSEqCBuffer)) {
    const auto buffer = Read<bdaext::TunerExtDiSEqCBuffer>(value);
    const std::size_t shown = std::min<std::size_t>(buffer.length, sizeof(buffer.message));
    line.text += " " + Hex(buffer.message, shown) + " length " + std::to_string(buffer.length) + " last " +
                 std::to_string(buffer.lastTransmission);
    line.fields["bytes"] = Hex(buffer.message, shown);
    line.fields["length"] = buffer.length;
    line.fields["last"] = buffer.lastTransmission;
    message.assign(buffer.message, buffer.message + shown);
  } else if (request.id == bdaext::TUNEREXT_REMOTE_CONTROL && value != nullptr && length >= 1) {
    const char* control = value[0] == bdaext::kRemoteReceptionStart  ? "start"
                          : value[0] == bdaext::kRemoteReceptionStop ? "stop"
                                                                     : "?";
    line.text += std::string(" ") + control + " (" + Hex(value, 1) + ")";
    line.fields["control"] = control;
  } else {
    line.text += " value " + (value != nullptr ? Hex(value, length) : std::string("null"));
    line.fields["value"] = value != nullptr ? Hex(value, length) : "";
  }
}

// Ends the line with the words of the DiSEqC message it sent, and keeps them for the page.
void AddMessage(RequestLine& line, const std::uint8_t* bytes, std::size_t length) {
  line.meaning.message = SentMessage{length, AddDiSEqCWords(line.text, line.fields, bytes, length)};
}

// What a remote read answered S_OK found: its code, whether that means no key, and a poll answered
// with fewer bytes than its value holds (the buffer still holds what the plug-in kept from before,
// and the line says so).
void DecodeCode(const DriverRequest& request, std::uint32_t code, std::size_t holds, RequestLine& line) {
  line.meaning.code = code;
  line.meaning.idle = IsIdleRead(request);
  line.text += std::string(" -> ") + (line.meaning.idle ? "no key " : "") + Hex32(code);
  line.fields["code"] = Hex32(code);
  if (request.bytesReturned >= holds) return;
  line.meaning.shortPoll = true;
  line.text += " (" + std::to_string(request.bytesReturned) + " of " + std::to_string(holds) + " bytes returned)";
  line.fields["bytesReturned"] = request.bytesReturned;
}

RequestLine DecodePinRequest(const DriverRequest& request) {
  const char* verb = RequestVerb(request.kind);
  std::vector<std::uint8_t> diseqc;
  RequestLine line;
  line.meaning.kind = std::string(verb) + " " + PinPropertyName(request.set, request.id);
  line.meaning.road = PinRoadOf(request.set);
  line.text = PinText(request.pin) + " " + line.meaning.kind;
  line.fields = {{"event", verb},
                 {"pin", PinField(request.pin)},
                 {"set", SetName(request.set)},
                 {"property", PinPropertyName(request.set, request.id)}};
  switch (request.kind) {
    case Kind::QuerySupported:
      if (request.result == S_OK) {
        line.text += " -> " + SupportName(request.support);
        line.fields["support"] = SupportName(request.support);
      }
      Finish(line, request.result);
      // The answers to detection's questions are not faults of the driver: only Set and Get count.
      line.failed = false;
      return line;
    case Kind::DeviceControl:  // not a pin request: DecodeRequest decodes it apart
    case Kind::Set:
      DecodeSetValue(request, line, diseqc);
      line.text += " instance " + std::to_string(request.instanceLength) + " bytes";
      break;
    case Kind::Get:
      line.meaning.remotePoll = IsRemotePoll(request);
      if (line.meaning.remotePoll && request.result == S_OK &&
          request.answer.size() >= sizeof(bdaext::TunerExtRemoteValue)) {
        const auto value = Read<bdaext::TunerExtRemoteValue>(request.answer.data());
        DecodeCode(request, value.code, sizeof(value), line);
      }
      break;
  }
  line.fields["instanceLength"] = request.instanceLength;
  line.fields["valueLength"] = PinValue(request).size();
  Finish(line, request.result);
  if (!diseqc.empty()) AddMessage(line, diseqc.data(), diseqc.size());
  return line;
}

// A DeviceControl's input: the DiSEqC message it sends, or its header's Id and Flags when either is
// set. The message, for its words to end the line.
std::optional<bdaext::FilterDiSEqCRequest> DecodeFilterInput(const DriverRequest& request,
                                                             std::optional<Property> property, RequestLine& line) {
  const std::uint8_t* in = BytesOf(request.sent);
  const std::size_t inputLength = request.sent.size();
  if (property == Property::FilterDiSEqC && inputLength >= sizeof(bdaext::FilterDiSEqCRequest)) {
    const auto message = Read<bdaext::FilterDiSEqCRequest>(in);
    const std::size_t shown = std::min<std::size_t>(message.length, sizeof(message.message));
    line.text += " " + Hex(message.message, shown) + " length " + std::to_string(message.length);
    line.fields["bytes"] = Hex(message.message, shown);
    line.fields["length"] = message.length;
    return message;
  }
  if (in != nullptr && inputLength >= sizeof(bdaext::FilterRequestHeader)) {
    const auto header = Read<bdaext::FilterRequestHeader>(in);
    if (header.id != 0 || header.flags != 0) {
      line.text += " Id " + std::to_string(header.id) + " Flags " + Hex32(header.flags);
    }
    line.fields["id"] = header.id;
    line.fields["flags"] = header.flags;
  }
  return std::nullopt;
}

// What the driver answered S_OK in the output: a remote code, the MAC or the identity.
void DecodeFilterAnswer(const DriverRequest& request, std::optional<Property> property, RequestLine& line) {
  const std::uint8_t* out = BytesOf(request.answer);
  const std::size_t outputLength = request.answer.size();
  if (request.result != S_OK || out == nullptr) return;
  if (property == Property::FilterRemote && outputLength >= sizeof(bdaext::FilterRemoteCode)) {
    const auto code = Read<bdaext::FilterRemoteCode>(out);
    DecodeCode(request, static_cast<std::uint32_t>(code), sizeof(code), line);
  } else if (property == Property::FilterMac && outputLength >= bdaext::kFilterMacLength) {
    line.text += " -> " + MacText(out);
    line.fields["mac"] = MacText(out);
  } else if (property == Property::FilterDeviceId && outputLength >= sizeof(bdaext::FilterDeviceIdentity)) {
    const auto identity = Read<bdaext::FilterDeviceIdentity>(out);
    line.text += " -> vendor " + Hex32(identity.vendorId) + " product " + Hex32(identity.productId) + " variant " +
                 std::to_string(identity.variant);
    line.fields["vendor"] = Hex32(identity.vendorId);
    line.fields["product"] = Hex32(identity.productId);
    line.fields["variant"] = identity.variant;
  }
}

RequestLine DecodeDeviceControl(const DriverRequest& request) {
  RequestLine line;
  line.meaning.road = Road::Filter;
  const auto inputLength = static_cast<ULONG>(request.sent.size());
  const auto outputLength = static_cast<ULONG>(request.answer.size());
  const bool hasSet = inputLength >= sizeof(GUID);
  const std::optional<Property> property = FilterProperty(request.set);  // none for the empty GUID
  const std::string setName = hasSet ? SetName(request.set) : "(no set)";
  line.meaning.kind = "DeviceControl " + setName;
  line.text = line.meaning.kind;
  line.fields = {{"event", "DeviceControl"}, {"set", setName}, {"inLength", inputLength}, {"outLength", outputLength}};
  if (request.ioControl != IOCTL_KS_PROPERTY) {
    line.text += " ioctl " + Hex32(request.ioControl);
    line.fields["ioctl"] = Hex32(request.ioControl);
  }
  const std::optional<bdaext::FilterDiSEqCRequest> message = DecodeFilterInput(request, property, line);
  line.text += " in " + std::to_string(inputLength) + " out " + std::to_string(outputLength);
  line.meaning.remotePoll = IsRemotePoll(request);
  DecodeFilterAnswer(request, property, line);
  Finish(line, request.result);
  if (message) AddMessage(line, message->message, std::min<std::size_t>(message->length, sizeof(message->message)));
  return line;
}

bool IsIdlePinRead(const DriverRequest& request) {
  return request.answer.size() >= sizeof(bdaext::TunerExtRemoteValue) &&
         Read<bdaext::TunerExtRemoteValue>(request.answer.data()).code == bdaext::kTunerExtNoKey;
}

bool IsIdleFilterRead(const DriverRequest& request) {
  if (request.answer.size() < sizeof(bdaext::FilterRemoteCode)) return false;
  const auto code = Read<bdaext::FilterRemoteCode>(request.answer.data());
  return code == bdaext::kFilterRemoteNoKey || code == bdaext::kFilterRemoteNoKeyAlt;
}

}  // namespace

RequestLine DecodeRequest(const DriverRequest& request) {
  return request.kind == Kind::DeviceControl ? DecodeDeviceControl(request) : DecodePinRequest(request);
}

bool IsRemotePoll(const DriverRequest& request) {
  if (request.kind == Kind::DeviceControl) return FilterProperty(request.set) == Property::FilterRemote;
  return request.kind == Kind::Get && request.id == bdaext::TUNEREXT_REMOTE_CODE && PinRoadOf(request.set).has_value();
}

bool IsIdleRead(const DriverRequest& request) {
  if (!IsRemotePoll(request) || request.result != S_OK) return false;
  return request.kind == Kind::DeviceControl ? IsIdleFilterRead(request) : IsIdlePinRead(request);
}

}  // namespace tools
