// A recording: a tuner as the plug-in met it and everything that happened from creation to
// destruction, kept so that the simulator can play the tuner back around the plug-in and compare
// what the plug-in does then with what it did. The probe fills one while it runs; the JSON form is
// a simulator scenario with a "version" (recording_json.cpp).
#pragma once

#include <platform/platform.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "plugin/host_interface.h"
#include "tools/driver_request/driver_request.h"

namespace tools {

// Version 2 holds the waits and sleeps the plug-in asked for; version 1, without them, still reads.
inline constexpr int kRecordingVersion = 2;
inline constexpr int kFirstRecordingVersion = 1;

// Who asked: "host" for what creation and the host's calls ask (the host's thread), "worker" for
// the plug-in's own thread.
enum class Stream { Host, Worker };
const char* StreamName(Stream stream);
std::optional<Stream> StreamFromName(const std::string& name);
// The stream of the calling thread, given the host's.
Stream StreamOf(std::thread::id host);

// What the host did, or was told, on its side of the boundary.
struct HostAction {
  enum class Kind { Create, GetInfo, OfflineInfo, DiSEqC, RemoteWindow, Command, Destroy };
  Kind kind = Kind::Create;
  bool callback = true;              // Create: the host passed a callback
  bool result = false;               // Create: an instance came back; GetInfo, OfflineInfo, DiSEqC: returned
  std::vector<std::uint8_t> record;  // GetInfo, OfflineInfo: the 33-byte record as filled
  std::vector<std::uint8_t> bytes;   // DiSEqC: the message bytes the host gave (1..12)
  std::int32_t length = 0;           // DiSEqC: the record's length field
  std::int32_t count = 1;            // DiSEqC
  std::int32_t pauseMs = 0;          // DiSEqC
  std::vector<std::uint8_t> after;   // DiSEqC: the message bytes as the call left them
  double durationMs = 0;             // RemoteWindow: how long the host kept the instance for the remote
  std::string name;                  // Command: the name handed to OnCommand

  bool operator==(const HostAction& other) const;
};
// "create", "getInfo", ... as in the JSON, and back.
const char* HostActionName(HostAction::Kind kind);
std::optional<HostAction::Kind> HostActionFromName(const std::string& name);

// The host's actions as both tools record them. GetInfo and OfflineInfo: the record as the call
// filled it.
HostAction InfoAction(HostAction::Kind kind, bool result, const bdaext::BdaExtInfo& info);
// SendDiSEqC: the message bytes the host gave, the length, count and pause as it sent them, and the
// message bytes as the call left them in the record.
HostAction DiSEqCAction(std::vector<std::uint8_t> bytes, const bdaext::DiSEqCCommand& sent, bool result,
                        const bdaext::DiSEqCCommand& after);
// OnCommand: the name handed to the host's callback (none records as empty).
HostAction CommandAction(const char* name);

// A wait or sleep the plug-in asked of the system, as it asked it and as it ended: what the plug-in
// does with time, which a machine cannot change (how late the wait came back is the machine's).
struct WaitRequest {
  enum class Call { WaitForSingleObject, Sleep };
  // What a WaitForSingleObject waited for: an event or a thread the plug-in made, by its number in
  // the order made (from 1), or a handle it did not make.
  enum class Object { Event, Thread, Other };
  // How a WaitForSingleObject ended.
  enum class Ended { Signalled, TimedOut, Abandoned, Failed };

  Call call = Call::Sleep;
  Object object = Object::Other;
  int number = 0;                 // Event, Thread: from 1
  DWORD timeoutMs = 0;            // INFINITE: no time-out
  Ended ended = Ended::TimedOut;  // WaitForSingleObject

  bool operator==(const WaitRequest& other) const;
  bool operator!=(const WaitRequest& other) const { return !(*this == other); }
};
// The call ("WaitForSingleObject", "Sleep"), a WaitForSingleObject's object ("event 1", "thread 1",
// "other") and its end ("signalled", "timedOut", "abandoned", "failed") as in the JSON, and back.
const char* WaitCallName(WaitRequest::Call call);
std::optional<WaitRequest::Call> WaitCallFromName(const std::string& name);
std::string WaitObjectName(const WaitRequest& wait);
bool WaitObjectFromName(const std::string& name, WaitRequest& wait);
const char* WaitEndedName(WaitRequest::Ended ended);
std::optional<WaitRequest::Ended> WaitEndedFromName(const std::string& name);
// A WaitForSingleObject's result as it ended.
WaitRequest::Ended WaitEndedOf(DWORD result);
// For sentences: "waited 100 ms for its stop event (timed out)", "slept 20 ms"; and its parts, the
// object ("its stop event"), the end ("timed out") and the time-out ("100 ms", "without a time-out").
std::string WaitWords(const WaitRequest& wait);
std::string WaitObjectWords(const WaitRequest& wait);
const char* WaitEndedWords(WaitRequest::Ended ended);
std::string TimeoutWords(DWORD timeoutMs);

struct RecordedEvent {
  double timeMs = 0;  // from the start of creation
  Stream stream = Stream::Host;
  int count = 1;  // idle remote polls in a row, alike but for their times (and waits), are one event
  std::variant<DriverRequest, HostAction> what;
  // A request the probe passed on: how long the driver held the call (for idle polls in a row, the
  // longest); none in a recording made before the probe measured it.
  std::optional<double> heldMs{};
  // The waits and sleeps the plug-in asked for on this event's thread since the previous event of
  // its stream, in order (for idle polls in a row, those before each).
  std::vector<WaitRequest> waits{};
};

// The filter as detection met it.
struct RecordedQuery {
  DWORD id = 0;
  DWORD support = 0;
  HRESULT result = S_OK;
};
struct RecordedPropertySet {
  GUID set{};
  std::vector<RecordedQuery> queries;  // each QuerySupported answer, in the order asked
};
struct RecordedPin {
  std::optional<PIN_DIRECTION> direction;    // none: QueryDirection failed or was not asked
  std::optional<HRESULT> propertySetAnswer;  // QueryInterface for IKsPropertySet; none: not asked
  std::vector<RecordedPropertySet> sets;     // the sets QuerySupported asked about, in order
};
struct RecordedDevice {
  std::vector<RecordedPin> pins;          // in enumeration order
  std::optional<HRESULT> ksObjectAnswer;  // the filter's QueryInterface for IKsObject; none: not asked
  bool kernelHandle = false;              // KsGetObjectHandle gave a handle
  // Each filter-road request made before the instance came back (MAC, identity, any other), as
  // answered; the replay answers the same requests alike.
  std::vector<DriverRequest> filterRequests;
};

struct RecordingOrigin {
  std::string probeVersion;
  std::string pluginVersion;
  std::string pluginSha256;  // 64 hexadecimal digits
  std::string tunerName;     // the tuner's friendly name
  std::string devicePath;
};

struct Recording {
  int version = kRecordingVersion;
  std::string description;
  RecordingOrigin origin;
  RecordedDevice device;
  std::vector<RecordedEvent> events;  // in the order they happened
  // Per stream (host, worker): the waits its thread asked for after the stream's last event (the
  // worker's last wait on the filter road, which the stop event ends).
  std::vector<WaitRequest> waitsAfter[2];

  // Whether the plug-in's waits were recorded (not in version 1).
  bool waitsRecorded() const { return version >= 2; }
  std::vector<WaitRequest>& WaitsAfter(Stream stream) { return waitsAfter[static_cast<int>(stream)]; }
  const std::vector<WaitRequest>& WaitsAfter(Stream stream) const { return waitsAfter[static_cast<int>(stream)]; }

  // Appends an event; an idle remote poll that repeats the last event of its stream (all but the
  // time) only counts one more on it. Returns the event's place: the new last one, or the one it
  // counts on. Its cost does not grow with the events before it.
  std::size_t Add(RecordedEvent event);

 private:
  // Brings lastOf_ up to date with the events appended since Add last looked (by Add, or by a reader
  // straight into `events`). Events are added at the end; a list made shorter is followed afresh.
  void Follow();

  std::optional<std::size_t> lastOf_[2];  // per stream: the place of its last event
  std::size_t followed_ = 0;              // how many events lastOf_ has seen
};

}  // namespace tools
