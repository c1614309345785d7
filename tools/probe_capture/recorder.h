// The probe's recorder: every request the plug-in makes of the driver, from the forwarding COM
// objects and from the recording KsSynchronousDeviceControl, decoded into the trace; what the
// verdict needs to know of the filter's answers (its pins, their directions and property sets, its
// kernel handle, the MAC address and identity its driver gave); and all of it, with the host's
// actions, captured for a recording.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/driver_request/driver_request.h"
#include "tools/probe_capture/recording_capture.h"
#include "tools/request_words/names.h"
#include "tools/trace/creation_gate.h"
#include "tools/trace/trace.h"

namespace probe_capture {

// Values the plug-in sends that are larger than this are decoded from its buffer rather than from a
// copy taken before the driver could write to it.
inline constexpr std::size_t kLargestCopied = 64 * 1024;

// What the plug-in sent, as it was before the driver could touch it.
class Snapshot {
 public:
  Snapshot(const void* data, std::size_t length) : live_(data) {
    if (data != nullptr && length <= kLargestCopied) {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      copy_.assign(bytes, bytes + length);
      copied_ = true;
    }
  }
  const void* data() const { return copied_ ? static_cast<const void*>(copy_.data()) : live_; }

 private:
  const void* live_;
  std::vector<std::uint8_t> copy_;
  bool copied_ = false;
};

// What the filter showed the plug-in.
struct Observations {
  struct QueryAnswer {
    DWORD id;
    HRESULT result;
    DWORD support;
  };
  struct Pin {
    std::optional<PIN_DIRECTION> direction;                   // once QueryDirection succeeded
    std::optional<HRESULT> propertySetAnswer;                 // QueryInterface for IKsPropertySet
    std::map<tools::Road, std::vector<QueryAnswer>> queries;  // the last QuerySupported of each id, per set
  };
  std::map<int, Pin> pins;  // by place in the enumeration
  int enumerations = 0;
  std::optional<HRESULT> ksObjectAnswer;  // the filter's QueryInterface for IKsObject
  std::optional<HANDLE> handle;           // what KsGetObjectHandle gave
  struct FilterRead {
    HRESULT result;
    std::vector<std::uint8_t> answer;  // the output as the driver left it
  };
  std::optional<FilterRead> mac;
  std::optional<FilterRead> identity;
  // The filter read that came last before the instance was returned: how the device was identified.
  std::optional<tools::Property> lastReadBeforeCreation;
  std::vector<std::string> passedThrough;  // interfaces handed over without a recording wrapper
  // The remote's polls, and those the driver answered S_OK with fewer bytes than the value holds.
  int remotePolls = 0;
  int shortPolls = 0;
  int shortPollsWithKey = 0;  // of those, the ones whose value held a key code after the call
};

class Recorder {
 public:
  // Made on the host's thread: requests of other threads are the plug-in's worker's.
  explicit Recorder(tools::Trace& trace)
      : trace_(trace), host_(std::this_thread::get_id()), capture_(std::this_thread::get_id()) {}
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  tools::Trace& trace() { return trace_; }
  // The recording being made, with times on the trace's clock.
  RecordingCapture& capture() { return capture_; }

  // A property set request and its answer, as a recording IKsPropertySet passed it on, and when it
  // was passed on (BeforeRequest's time).
  void PinRequest(const tools::DriverRequest& request, double calledMs);
  // A KsSynchronousDeviceControl call and its answer; its input is a copy taken before the call.
  void DeviceControl(const tools::DriverRequest& request, double calledMs);

  void EnumeratedPins();
  // An enumerator handed the pin at this place.
  void PinHanded(int pin) { capture_.PinHanded(pin); }
  void PinDirection(int pin, HRESULT result, PIN_DIRECTION direction);
  void PropertySetAnswer(int pin, HRESULT result);
  void KsObjectAnswer(int owner, HRESULT result);
  void ObjectHandle(int owner, HANDLE handle);
  // An interface the plug-in asked for that the probe hands over as the object gave it: calls on it
  // are not recorded, which the trace says once per interface and owner.
  void PassedThrough(const std::string& owner, const IID& iid);
  // Around BdaExt_CreateInstance2: requests of other threads wait (a little) until it has returned,
  // and filter reads after it no longer tell how the device was identified.
  void CreationStarts();
  void CreationReturned();
  // Before a request is passed on to the driver: the time it is passed on, on the trace's clock.
  double BeforeRequest() {
    gate_.PassIfAllowed();
    return trace_.NowMs();
  }
  // The objects the plug-in makes, so that its waits name them: each event and thread by its number
  // in the order made (from 1), until its handle is closed.
  void ObjectMade(tools::WaitRequest::Object kind, HANDLE handle);
  void ObjectClosed(HANDLE handle);
  // A WaitForSingleObject or Sleep of the plug-in's, as it asked and as it ended, on the calling
  // thread's stream.
  void Waited(HANDLE handle, DWORD milliseconds, DWORD result);
  void Slept(DWORD milliseconds);
  // Waits until the plug-in's worker has made a request and it is in the trace, up to `limit`, so
  // that what the host does next does not race the worker's first lines.
  bool WaitForWorker(std::chrono::milliseconds limit);

  Observations observations() const;

 private:
  // Counts the remote polls among the requests, then traces the event.
  void Traced(tools::Event event, double heldMs);
  void Recorded();

  tools::Trace& trace_;
  const std::thread::id host_;
  tools::CreationGate gate_;
  RecordingCapture capture_;
  mutable std::mutex mutex_;
  std::condition_variable workerSeen_;
  Observations observations_;
  bool created_ = false;
  bool workerRequested_ = false;
  struct Made {
    tools::WaitRequest::Object kind;
    int number;
  };
  std::map<HANDLE, Made> objects_;  // open handles of the objects the plug-in made
  int events_ = 0;
  int threads_ = 0;
};

}  // namespace probe_capture
