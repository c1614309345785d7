// Playing the recorded driver: each request is answered, traced decoded, and logged for --check.
#include "tools/tuner/replayed_tuner.h"

#include <algorithm>
#include <cstring>

#include "tools/request_words/names.h"
#include "tools/request_words/request_names.h"

namespace tuner {

using tools::DriverRequest;

// Answers the plug-in's driver requests from a recording. Each pin or device entry point packs its
// arguments into a DriverRequest, and Replay asks the shared ReplayAnswers for the next answer of
// the calling thread's stream, lays it over the request and logs the result. The entry point then
// copies result, bytes and count back to the caller. Looking up an answer moves the replay on, so
// each request must go through Replay exactly once. The constructor rebuilds the recorded filter
// and pins, in recorded order, before any request arrives.
DriverRequest Replay(const ReplayContext& context, const Turn& turn, const DriverRequest& asked) {
  const ReplayAnswers::Answer answer = context.answers->Next(context.log->CallerStream(), asked);
  DriverRequest given = asked;
  given.result = answer.recorded.result;
  given.support = answer.recorded.support;
  given.bytesReturned = answer.recorded.bytesReturned;
  // Only these two kinds hand bytes back. A recorded answer of 4 bytes over a buffer of 8 leaves
  // the last 4 as sent; one of 8 over a buffer of 4 is cut to 4.
  if (asked.kind == DriverRequest::Kind::Get || asked.kind == DriverRequest::Kind::DeviceControl) {
    // The buffer as the driver left it: the recorded bytes over what the plug-in sent.
    std::copy_n(answer.recorded.answer.begin(), std::min(answer.recorded.answer.size(), given.answer.size()),
                given.answer.begin());
    // The recorded call may have had a larger buffer: a recorded count of 16 with 8 bytes here
    // becomes 8, so the caller is not told of bytes it did not get.
    given.bytesReturned = std::min<ULONG>(given.bytesReturned, static_cast<ULONG>(given.answer.size()));
  }
  if (!answer.known) {
    tools::Event event;
    event.source = "replay";
    event.text = "the recording has no answer to " + tools::RequestKindText(asked) + ": answered as a driver that " +
                 "does not know it, " + tools::ResultName(given.result);
    event.fields = {{"event", "unrecorded"},
                    {"request", tools::RequestKindText(asked)},
                    {"result", tools::ResultName(given.result)}};
    // Stamped with the request's own turn, so that the event and the logged request carry the same
    // moment.
    context.trace->Emit(turn.ms, std::move(event));
  }
  // Logged after the merge, and for unrecorded requests too, so the log holds what the plug-in was
  // really given.
  context.log->Request(given, turn);
  return given;
}

using PinKind = DriverRequest::Kind;
using tools::PinRequest;

ReplayTuner::ReplayTuner(const tools::Recording& recording, tools::Trace* trace, tools::RunLog* log,
                         simtime::RunClock* clock)
    : TunerModel(clock, *trace, recording.device.kernelHandle), answers_(recording), context_{trace, &answers_, log} {
  const tools::RecordedDevice& device = recording.device;
  // An absent answer counts as offered; only a recorded failure withholds the kernel object.
  if (!device.ksObjectAnswer || SUCCEEDED(*device.ksObjectAnswer)) OfferKsObject();
  for (const tools::RecordedPin& recorded : device.pins) {
    // A pin needs some direction to be made; when none was recorded, input merely fills the place
    // and the direction result becomes E_FAIL.
    fakes::FakePin& pin = AddPin(recorded.direction.value_or(PINDIR_INPUT));
    if (!recorded.direction) pin.SetDirectionResult(E_FAIL);
    if (recorded.propertySetAnswer && *recorded.propertySetAnswer != S_OK) {
      pin.SetPropertySetAnswer(*recorded.propertySetAnswer);
    }
  }
}

HRESULT ReplayTuner::PinQuerySupported(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD* typeSupport) {
  const DriverRequest given = Replay(context_, turn, PinRequest(PinKind::QuerySupported, pin, set, id));
  // On any other result the caller's variable stays untouched.
  if (given.result == S_OK && typeSupport != nullptr) *typeSupport = given.support;
  return given.result;
}

HRESULT ReplayTuner::PinSet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                            DWORD dataLength) {
  return Replay(context_, turn, PinRequest(PinKind::Set, pin, set, id, instanceLength, propertyData, dataLength))
      .result;
}

HRESULT ReplayTuner::PinGet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                            DWORD dataLength, DWORD* bytesReturned) {
  const DriverRequest given =
      Replay(context_, turn, PinRequest(PinKind::Get, pin, set, id, instanceLength, propertyData, dataLength));
  // Copied whatever the result: the bytes the recording does not cover are still the caller's own.
  if (propertyData != nullptr) std::memcpy(propertyData, given.answer.data(), given.answer.size());
  if (bytesReturned != nullptr) *bytesReturned = given.bytesReturned;
  return given.result;
}

HRESULT ReplayTuner::DeviceControl(const Turn& turn, ULONG ioControl, void* in, ULONG inLength, void* out,
                                   ULONG outLength, ULONG* bytesReturned) {
  const DriverRequest asked = tools::DeviceControlRequest(ioControl, in, inLength, out, outLength);
  const DriverRequest given = Replay(context_, turn, asked);
  if (out != nullptr) std::memcpy(out, given.answer.data(), given.answer.size());
  if (bytesReturned != nullptr) *bytesReturned = given.bytesReturned;
  return given.result;
}

}  // namespace tuner
