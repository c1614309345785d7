/*
 * Feeds each driver request the plug-in makes to three places in turn: the capture that becomes
 * the recording, the observations a verdict is drawn from, and the trace. Only after that is a
 * request from the plug-in's worker signalled to a host waiting for it. One mutex guards the
 * observations, the object table and the flags. Some capture calls run while it is held; the
 * capture has its own mutex and never calls back, so the two locks nest in one order only.
 */
#include "tools/probe_capture/recorder.h"

#include <algorithm>

#include "tools/request_words/names.h"
#include "tools/trace/request_event.h"

namespace probe_capture {

// The return time is read first, so that the work of recording does not count as the driver's:
// called at 120 ms and returned at 150 ms gives 30 ms held.
void Recorder::PinRequest(const tools::DriverRequest& request, double calledMs) {
  const double returnedMs = trace_.NowMs();
  capture_.Request(request, returnedMs, returnedMs - calledMs);
  if (request.kind == tools::DriverRequest::Kind::QuerySupported) {
    // A set without a road is still captured and traced; it just leaves no query answer in the
    // observations.
    const std::optional<tools::Road> road = tools::PinRoadOf(request.set);
    std::lock_guard<std::mutex> lock(mutex_);
    if (road) {
      std::vector<Observations::QueryAnswer>& answers = observations_.pins[request.pin].queries[*road];
      auto same = std::find_if(answers.begin(), answers.end(),
                               [&](const Observations::QueryAnswer& answer) { return answer.id == request.id; });
      const Observations::QueryAnswer answer{request.id, request.result, request.support};
      if (same == answers.end()) {
        answers.push_back(answer);
      } else {
        *same = answer;
      }
    }
  }
  // Called with the mutex released: Traced and Recorded lock it themselves, and it is not
  // recursive.
  Traced(tools::RequestEvent(request), returnedMs - calledMs);
  Recorded();
}

void Recorder::DeviceControl(const tools::DriverRequest& request, double calledMs) {
  const double returnedMs = trace_.NowMs();
  capture_.Request(request, returnedMs, returnedMs - calledMs);
  const std::optional<tools::Property> property = tools::FilterProperty(request.set);
  if (property == tools::Property::FilterMac || property == tools::Property::FilterDeviceId) {
    const Observations::FilterRead read{request.result, request.answer};
    std::lock_guard<std::mutex> lock(mutex_);
    (property == tools::Property::FilterMac ? observations_.mac : observations_.identity) = read;
    // Each read before creation returns overwrites the last, so the final one stands, whether or
    // not it succeeded.
    if (!created_) observations_.lastReadBeforeCreation = property;
  }
  Traced(tools::RequestEvent(request), returnedMs - calledMs);
  Recorded();
}

// The counts nest: a short poll that is idle or failed raises the first two, one with a key raises
// all three. `meaning` points into `event`, so it is used before the move.
void Recorder::Traced(tools::Event event, double heldMs) {
  event.heldMs = heldMs;
  const tools::RequestMeaning& meaning = event.meaning;
  if (meaning.remotePoll) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++observations_.remotePolls;
    if (meaning.shortPoll) ++observations_.shortPolls;
    if (meaning.shortPoll && !meaning.idle && !event.failed) ++observations_.shortPollsWithKey;
  }
  trace_.Emit(std::move(event));
}

// Runs after the trace has the event, so a host woken here finds the worker's line already there.
void Recorder::Recorded() {
  if (std::this_thread::get_id() == host_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  workerRequested_ = true;
  workerSeen_.notify_all();
}

bool Recorder::WaitForWorker(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The flag is never cleared: a request made before this call ends the wait at once, and false
  // means the limit passed without one.
  return workerSeen_.wait_for(lock, limit, [this] { return workerRequested_; });
}

void Recorder::ObjectMade(tools::WaitRequest::Object kind, HANDLE handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Events and threads count separately: two events and a thread become event 1, event 2 and
  // thread 1. Closing a handle does not free its number.
  const int number = kind == tools::WaitRequest::Object::Event ? ++events_ : ++threads_;
  objects_[handle] = Made{kind, number};
}

void Recorder::ObjectClosed(HANDLE handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  objects_.erase(handle);
}

void Recorder::Waited(HANDLE handle, DWORD milliseconds, DWORD result) {
  tools::WaitRequest wait;
  wait.call = tools::WaitRequest::Call::WaitForSingleObject;
  wait.timeoutMs = milliseconds;
  wait.ended = tools::WaitEndedOf(result);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A handle that is not in the table leaves the object and number at their defaults, and the
    // wait is captured all the same.
    auto found = objects_.find(handle);
    if (found != objects_.end()) {
      wait.object = found->second.kind;
      wait.number = found->second.number;
    }
  }
  capture_.Wait(wait);
}

void Recorder::Slept(DWORD milliseconds) {
  tools::WaitRequest sleep;
  sleep.timeoutMs = milliseconds;
  capture_.Wait(sleep);
}

void Recorder::EnumeratedPins() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++observations_.enumerations;
}

void Recorder::PinDirection(int pin, HRESULT result, PIN_DIRECTION direction) {
  std::lock_guard<std::mutex> lock(mutex_);
  Observations::Pin& seen = observations_.pins[pin];
  if (SUCCEEDED(result)) seen.direction = direction;
  capture_.PinDirection(pin, result, direction);
}

void Recorder::PropertySetAnswer(int pin, HRESULT result) {
  std::lock_guard<std::mutex> lock(mutex_);
  observations_.pins[pin].propertySetAnswer = result;
  capture_.PropertySetAnswer(pin, result);
}

void Recorder::KsObjectAnswer(int owner, HRESULT result) {
  if (owner != tools::kOnFilter) return;
  std::lock_guard<std::mutex> lock(mutex_);
  observations_.ksObjectAnswer = result;
  capture_.KsObjectAnswer(result);
}

void Recorder::ObjectHandle(int owner, HANDLE handle) {
  if (owner != tools::kOnFilter) return;
  std::lock_guard<std::mutex> lock(mutex_);
  observations_.handle = handle;
  capture_.ObjectHandle(handle);
}

void Recorder::PassedThrough(const std::string& owner, const IID& iid) {
  const std::string what = owner + " " + tools::GuidText(iid);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string>& passed = observations_.passedThrough;
    // Check and insertion share one lock, so two threads asking at once still give a single trace
    // line.
    if (std::find(passed.begin(), passed.end(), what) != passed.end()) return;
    passed.push_back(what);
  }
  tools::Event event;
  event.source = "probe";
  event.text = owner + " QueryInterface " + tools::GuidText(iid) +
               " handed over as the object gave it: requests through it are not traced";
  event.fields = {{"event", "passedThrough"}, {"owner", owner}, {"iid", tools::GuidText(iid)}};
  trace_.Emit(std::move(event));
}

// The start time is set before the gate closes, so it does not include any time spent there.
void Recorder::CreationStarts() {
  capture_.CreationStarts(trace_.NowMs());
  gate_.Close();
}

// Both flags are set before the gate opens, so a request held there is recorded as coming after
// creation.
void Recorder::CreationReturned() {
  capture_.CreationReturned();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    created_ = true;
  }
  gate_.Open();
}

Observations Recorder::observations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return observations_;
}

}  // namespace probe_capture
