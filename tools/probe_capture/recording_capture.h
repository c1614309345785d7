// What a probe captures for a recording: the tuner as the plug-in's detection met it (its pins in
// enumeration order with their direction, each QuerySupported answer in the order asked, the
// filter's IKsObject and kernel handle, the filter requests made before creation returned) and
// every request and host action from creation on, with its time from the start of creation, its
// stream (the host's thread, or the plug-in's worker) and the waits the plug-in asked for before it. The recorder feeds
// it from the wrappers, the import hook and the host's side; the result is the shared model, written by the shared
// writer.
#pragma once

#include <platform/platform.h>

#include <mutex>
#include <thread>

#include "tools/recording/recording.h"

namespace probe_capture {

class RecordingCapture {
 public:
  // Requests of threads other than `host` are the worker's.
  explicit RecordingCapture(std::thread::id host) : host_(host) {}
  RecordingCapture(const RecordingCapture&) = delete;
  RecordingCapture& operator=(const RecordingCapture&) = delete;

  // Times are given in ms on one clock; the recording's start from CreationStarts.
  void CreationStarts(double nowMs);
  void CreationReturned();

  void PinHanded(int pin);
  void PinDirection(int pin, HRESULT result, PIN_DIRECTION direction);
  void PropertySetAnswer(int pin, HRESULT result);
  void KsObjectAnswer(HRESULT result);
  void ObjectHandle(HANDLE handle);

  // A driver request with its answer, on the calling thread's stream, and how long the driver held it.
  void Request(tools::DriverRequest request, double nowMs, double heldMs);
  // A host action when its call has returned, with the time the call was made, on the calling
  // thread's stream (OnCommand comes on the worker's).
  void Host(tools::HostAction action, double calledMs);
  // A wait or sleep of the plug-in's, once ended, on the calling thread's stream: it goes with the
  // stream's next event, or after its last.
  void Wait(const tools::WaitRequest& wait);
  // From now on the recording holds no waits, and is written as a recording of the first version:
  // the plug-in's waits could not be followed.
  void WithoutWaits();

  // The recording so far; the origin and description are the caller's to fill.
  tools::Recording recording() const;

 private:
  double Since(double nowMs) const;
  tools::RecordedPin& PinAt(int pin);
  // The event, on the calling thread's stream, with the waits asked since that stream's last.
  void AddEvent(tools::RecordedEvent event);

  const std::thread::id host_;
  mutable std::mutex mutex_;
  tools::Recording recording_;
  double startMs_ = 0;
  bool created_ = false;
  std::vector<tools::WaitRequest> pending_[2];  // per stream: the waits since its last event
};

}  // namespace probe_capture
