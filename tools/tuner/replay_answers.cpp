// Serving the recorded answers: queues found by stream, kind, pin, set and property (or ioControl),
// the device section for detection.
#include "tools/tuner/replay_answers.h"

#include <cstring>
#include <tuple>

#include "device/property_sets.h"
#include "tools/request_words/names.h"
#include "tools/request_words/request_decoding.h"

namespace tuner {
namespace {

using tools::DriverRequest;
using tools::IsRemotePoll;
using tools::Property;

// What a kernel-streaming proxy reports for a property set the driver does not have.
constexpr HRESULT kSetNotFound = static_cast<HRESULT>(0x80070000U | 1170U);

// Requests detection makes on the filter road, answered alike however often asked: every set but
// the remote's and DiSEqC's, which are answered in turn.
bool AnsweredByDevice(const DriverRequest& request) {
  if (request.kind != DriverRequest::Kind::DeviceControl) return false;
  // A set that FilterProperty does not know yields an empty optional, which differs from both
  // values, so it too counts as answered by the device section.
  const std::optional<Property> property = tools::FilterProperty(request.set);
  return property != Property::FilterRemote && property != Property::FilterDiSEqC;
}

// Starts from a copy of the request, so kind, pin and set stay those asked for; only result, bytes
// and length are replaced.
DriverRequest NoKey(const DriverRequest& asked) {
  DriverRequest answer = asked;
  answer.result = S_OK;
  if (asked.kind == DriverRequest::Kind::DeviceControl) {
    answer.answer.assign(sizeof(bdaext::FilterRemoteCode), 0);
    const bdaext::FilterRemoteCode code = bdaext::kFilterRemoteNoKey;
    std::memcpy(answer.answer.data(), &code, sizeof(code));
    answer.bytesReturned = sizeof(code);
  } else {
    answer.answer.assign(sizeof(bdaext::TunerExtRemoteValue), 0);
    const std::uint32_t code = bdaext::kTunerExtNoKey;
    // The code goes to its own offset in the value; the bytes around it stay zero from the assign
    // above.
    std::memcpy(answer.answer.data() + offsetof(bdaext::TunerExtRemoteValue, code), &code, sizeof(code));
    answer.bytesReturned = sizeof(bdaext::TunerExtRemoteValue);
  }
  return answer;
}

}  // namespace

// GUID has no ordering of its own, so its bytes are compared, and only when the other fields are
// equal. The map needs a consistent order, not a meaningful one.
bool ReplayAnswers::Key::operator<(const Key& other) const {
  const auto fields = [](const Key& key) { return std::tie(key.stream, key.kind, key.pin, key.id, key.ioControl); };
  if (fields(*this) != fields(other)) return fields(*this) < fields(other);
  return std::memcmp(&set, &other.set, sizeof(GUID)) < 0;
}

ReplayAnswers::Key ReplayAnswers::KeyOf(tools::Stream stream, const DriverRequest& request) {
  Key key{static_cast<int>(stream), static_cast<int>(request.kind), request.pin, request.set, request.id, 0};
  // On the filter road pin and id do not tell requests apart, so they get fixed values; otherwise
  // equal requests could land in different queues. Pin requests keep ioControl at 0 instead.
  if (request.kind == DriverRequest::Kind::DeviceControl) {
    key.pin = tools::kOnFilter;
    key.id = 0;
    key.ioControl = request.ioControl;
  }
  return key;
}

ReplayAnswers::ReplayAnswers(const tools::Recording& recording) : device_(recording.device) {
  for (const tools::RecordedEvent& event : recording.events) {
    const auto* request = std::get_if<DriverRequest>(&event.what);
    // Support queries are answered from the device section in Next, so they are not queued.
    if (request == nullptr || request->kind == DriverRequest::Kind::QuerySupported) continue;
    Queue& queue = queues_[KeyOf(event.stream, *request)];
    // Stores a pointer into the recording with its repeat count: an event with count 3 is one
    // entry served three times. The recording's events must therefore not be moved or changed
    // while this object lives.
    queue.answers.emplace_back(request, event.count);
    if (IsRemotePoll(*request) && tools::IsIdleRead(*request)) queue.idle = request;
  }
}

ReplayAnswers::Answer ReplayAnswers::Next(tools::Stream stream, const DriverRequest& asked) {
  if (asked.kind == DriverRequest::Kind::QuerySupported) {
    DriverRequest answer = asked;
    // The filter's and the unknown pin's places are negative, so they skip the lookup, like a pin
    // beyond those recorded, and get the unsupported answer.
    if (asked.pin >= 0 && static_cast<std::size_t>(asked.pin) < device_.pins.size()) {
      for (const tools::RecordedPropertySet& set : device_.pins[static_cast<std::size_t>(asked.pin)].sets) {
        if (set.set != asked.set) continue;
        for (const tools::RecordedQuery& query : set.queries) {
          if (query.id != asked.id) continue;
          answer.support = query.support;
          answer.result = query.result;
          return {answer, true};
        }
      }
    }
    answer.support = 0;
    answer.result = E_NOTIMPL;
    return {answer, false};
  }
  // These answers are not used up and need no lock, since device_ is only read. A request the
  // section lacks goes on to the queues.
  if (AnsweredByDevice(asked)) {
    for (const DriverRequest& recorded : device_.filterRequests) {
      if (recorded.ioControl == asked.ioControl && recorded.set == asked.set) return {recorded, true};
    }
  }
  // Serving changes the counts and the queues, so callers on different threads must take turns.
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = queues_.find(KeyOf(stream, asked));
  if (found != queues_.end() && !found->second.answers.empty()) {
    auto& front = found->second.answers.front();
    // The answer is copied before the pop, which destroys the entry `front` refers to. With a
    // count of 2 the first call leaves 1 and the second reaches 0 and removes it; counts must
    // start at 1 or more.
    const DriverRequest answer = *front.first;
    if (--front.second == 0) found->second.answers.pop_front();
    return {answer, true};
  }
  // Polling may go on longer than the recording did. The last recorded idle answer is preferred to
  // a made-up one, and both count as known, so extra polls are not reported as missing.
  if (IsRemotePoll(asked)) {
    if (found != queues_.end() && found->second.idle != nullptr) return {*found->second.idle, true};
    return {NoKey(asked), true};
  }
  DriverRequest unknown = asked;
  unknown.answer.clear();
  unknown.bytesReturned = 0;
  unknown.result = asked.kind == DriverRequest::Kind::DeviceControl ? kSetNotFound : E_NOTIMPL;
  return {unknown, false};
}

}  // namespace tuner
