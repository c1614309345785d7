// The device section is kept as detection asked: a pin appears once the enumerator has handed it
// (or anything was learnt of it), a property set once QuerySupported asked about it, and a
// property once per set with the last answer it got.
#include "tools/probe_capture/recording_capture.h"

#include <algorithm>

namespace probe_capture {

// Times captured later are counted from here; until it is called the start is 0.
void RecordingCapture::CreationStarts(double nowMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  startMs_ = nowMs;
}

void RecordingCapture::CreationReturned() {
  std::lock_guard<std::mutex> lock(mutex_);
  created_ = true;
}

// Never before the start: a clock read on another thread just before it may come out earlier.
double RecordingCapture::Since(double nowMs) const { return std::max(0.0, nowMs - startMs_); }

// Expects the mutex held and `pin` not negative. Places skipped on the way are filled with default
// pins: asking for pin 2 of an empty list makes 0, 1 and 2. The reference holds only until the
// list grows again.
tools::RecordedPin& RecordingCapture::PinAt(int pin) {
  std::vector<tools::RecordedPin>& pins = recording_.device.pins;
  if (pins.size() <= static_cast<std::size_t>(pin)) pins.resize(static_cast<std::size_t>(pin) + 1);
  return pins[static_cast<std::size_t>(pin)];
}

void RecordingCapture::PinHanded(int pin) {
  if (pin < 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Called for its side effect: the pin gets its entry even if nothing more is learnt of it.
  PinAt(pin);
}

void RecordingCapture::PinDirection(int pin, HRESULT result, PIN_DIRECTION direction) {
  if (pin < 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // A failed answer neither changes the direction nor makes an entry for the pin.
  if (SUCCEEDED(result)) PinAt(pin).direction = direction;
}

void RecordingCapture::PropertySetAnswer(int pin, HRESULT result) {
  if (pin < 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  PinAt(pin).propertySetAnswer = result;
}

void RecordingCapture::KsObjectAnswer(HRESULT result) {
  std::lock_guard<std::mutex> lock(mutex_);
  recording_.device.ksObjectAnswer = result;
}

void RecordingCapture::ObjectHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only whether there was a usable handle is kept, as its value means nothing outside this
  // process; null and INVALID_HANDLE_VALUE both count as none.
  recording_.device.kernelHandle = handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// `nowMs` is when the driver returned, unlike in Host, which gets the time of the call. With
// creation started at 100 ms, a request returned at 150 ms after 30 ms is stored at 50 with 30
// held.
void RecordingCapture::Request(tools::DriverRequest request, double nowMs, double heldMs) {
  const bool onPin = request.kind != tools::DriverRequest::Kind::DeviceControl;
  // A pin reached other than through the enumerator has no place a replay could give it again.
  if (onPin && request.pin < 0) return;
  const tools::Stream stream = tools::StreamOf(host_);
  std::lock_guard<std::mutex> lock(mutex_);
  if (request.kind == tools::DriverRequest::Kind::QuerySupported) {
    std::vector<tools::RecordedPropertySet>& sets = PinAt(request.pin).sets;
    auto set = std::find_if(sets.begin(), sets.end(),
                            [&](const tools::RecordedPropertySet& known) { return known.set == request.set; });
    // New sets and new ids go to the end, which keeps the order asked; a repeated id is
    // overwritten in its old place.
    if (set == sets.end()) set = sets.insert(sets.end(), tools::RecordedPropertySet{request.set, {}});
    auto query = std::find_if(set->queries.begin(), set->queries.end(),
                              [&](const tools::RecordedQuery& known) { return known.id == request.id; });
    const tools::RecordedQuery answer{request.id, request.support, request.result};
    if (query == set->queries.end()) {
      set->queries.push_back(answer);
    } else {
      *query = answer;
    }
  }
  // The request is copied here as well as going into the events, so this has to come before the
  // move below.
  if (!onPin && !created_) recording_.device.filterRequests.push_back(request);
  tools::RecordedEvent event;
  event.timeMs = Since(nowMs);
  event.stream = stream;
  event.what = std::move(request);
  event.heldMs = heldMs;
  AddEvent(std::move(event));
}

void RecordingCapture::Host(tools::HostAction action, double calledMs) {
  const tools::Stream stream = tools::StreamOf(host_);
  std::lock_guard<std::mutex> lock(mutex_);
  tools::RecordedEvent event;
  event.timeMs = Since(calledMs);
  event.stream = stream;
  event.what = std::move(action);
  AddEvent(std::move(event));
}

void RecordingCapture::AddEvent(tools::RecordedEvent event) {
  // Needs the mutex held and an event whose waits are still empty: the swap then hands over the
  // stream's waits and leaves its list empty for the next event.
  event.waits.swap(pending_[static_cast<int>(event.stream)]);
  recording_.Add(std::move(event));
}

void RecordingCapture::Wait(const tools::WaitRequest& wait) {
  const tools::Stream stream = tools::StreamOf(host_);
  std::lock_guard<std::mutex> lock(mutex_);
  // The wait stays pending until an event of the same stream takes it, so the other stream's
  // events never carry it.
  if (recording_.waitsRecorded()) pending_[static_cast<int>(stream)].push_back(wait);
}

void RecordingCapture::WithoutWaits() {
  std::lock_guard<std::mutex> lock(mutex_);
  recording_.version = tools::kFirstRecordingVersion;
}

tools::Recording RecordingCapture::recording() const {
  std::lock_guard<std::mutex> lock(mutex_);
  tools::Recording made = recording_;
  // Waits that no event has followed yet are put after the stream's last one. Only the copy gets
  // them; they stay pending here, so capturing can go on and this can be called again.
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    made.WaitsAfter(stream) = pending_[static_cast<int>(stream)];
  }
  return made;
}

}  // namespace probe_capture
