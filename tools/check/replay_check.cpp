// The comparison behind --check. Each side becomes, per stream, a list of what is compared: each
// event's place and time and, on the replay's side, how its thread spent the time before it. What
// must be equal (a request's kind, pin, set, property and the layout it sent; a host call's arguments
// and result; the waits the plug-in asked for before each event) is compared as values, straight
// from the events, so that a day's recording is not written out as text to be compared; only the
// first difference is put into words (check_words.h). Idle polls are left out of the order; the
// layout of each, with the waits before it, is still checked against the recording's idle polls in
// the same place, between the same two events, and in a recording without waits their time counts
// towards the next event's interval (the timing rule, replay_check.h).
#include "tools/check/replay_check.h"

#include <algorithm>
#include <optional>

#include "tools/check/check_words.h"
#include "tools/check/replay_waits.h"
#include "tools/request_words/request_decoding.h"

namespace check {
namespace {

using tools::DriverRequest;
using tools::HostAction;
using tools::IsRemotePoll;

struct Item {
  std::size_t number;  // the event's place in its recording, from 1
  double timeMs;
  const tools::RecordedEvent* event;
  bool byPlugin = false;            // a driver request or an OnCommand: the plug-in's own timing
  bool withWaits = false;           // a poll is the same only after the same waits, which are compared
  simtime::Scheduler::Waits waits;  // the replay's: since the previous item of the stream
};

// ---- What must be equal ------------------------------------------------------------------------

// A request as the plug-in made it, not the driver's answer: its kind, pin, set and property, and the
// instance's length with the value sent (Set) or the buffer's length (Get), or the ioControl, the
// input and the output's length (DeviceControl, whose pin and property its input holds).
bool SameRequest(const DriverRequest& a, const DriverRequest& b) {
  if (a.kind != b.kind || a.set != b.set) return false;
  const bool sameProperty = a.pin == b.pin && a.id == b.id;
  switch (a.kind) {
    case DriverRequest::Kind::QuerySupported:
      return sameProperty;
    case DriverRequest::Kind::Set:
      return sameProperty && a.instanceLength == b.instanceLength && a.sent == b.sent;
    case DriverRequest::Kind::Get:
      return sameProperty && a.instanceLength == b.instanceLength && a.answer.size() == b.answer.size();
    case DriverRequest::Kind::DeviceControl:
      return a.ioControl == b.ioControl && a.sent == b.sent && a.answer.size() == b.answer.size();
  }
  return false;
}

// A host call with what the host gave and what came back, as its words show them.
bool SameHostCall(const HostAction& a, const HostAction& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case HostAction::Kind::Create:
      return a.result == b.result;
    case HostAction::Kind::GetInfo:
    case HostAction::Kind::OfflineInfo:
      return a.result == b.result && a.record == b.record;
    case HostAction::Kind::DiSEqC:
      return a.bytes == b.bytes && a.length == b.length && a.count == b.count && a.pauseMs == b.pauseMs &&
             a.result == b.result && a.after == b.after;
    case HostAction::Kind::Command:
      return a.name == b.name;
    case HostAction::Kind::Destroy:
    case HostAction::Kind::RemoteWindow:
      return true;
  }
  return false;
}

bool SameEvent(const Item& a, const Item& b) {
  const auto* request = std::get_if<DriverRequest>(&a.event->what);
  const auto* other = std::get_if<DriverRequest>(&b.event->what);
  if (request != nullptr || other != nullptr) {
    return request != nullptr && other != nullptr && SameRequest(*request, *other);
  }
  return SameHostCall(std::get<HostAction>(a.event->what), std::get<HostAction>(b.event->what));
}

// A poll is the same after the same waits, where they are compared.
bool SamePoll(const Item& a, const Item& b) {
  return SameEvent(a, b) && (!a.withWaits || SameAsked(a.event->waits, b.event->waits));
}

// ---- Each side, per stream ---------------------------------------------------------------------

// A recording that goes on polling for at least this many idle polls after a stream's last event
// shows a worker that was still polling; a replay of the same span polls after that event too.
constexpr int kTrailingIdleSeen = 2;

// The idle polls between two compared events of a stream (or after the last): how many, and the
// first of each layout. Their number is not compared, their layouts are.
struct IdleRun {
  std::vector<Item> layouts;
  int polls = 0;
};

bool Holds(const std::vector<Item>& polls, const Item& poll) {
  return std::any_of(polls.begin(), polls.end(), [&](const Item& other) { return SamePoll(other, poll); });
}

struct StreamItems {
  std::vector<Item> items;
  std::vector<IdleRun> idle{1};  // idle[i]: the run before items[i]; idle.back(): after the last
  std::vector<Item> polls;       // the first poll of each layout (with its waits), idle or not
  // The stream's last event of any kind (idle polls too): its number and time; 0 for none.
  std::size_t lastNumber = 0;
  double lastMs = 0;
};

struct Streams {
  StreamItems streams[2];
  const StreamItems& operator[](tools::Stream stream) const { return streams[static_cast<int>(stream)]; }
};

// `withWaits`: the waits before each event are compared, idle polls' too.
Streams Flatten(const tools::Recording& recording, const std::vector<simtime::Scheduler::Waits>& waits,
                bool withWaits) {
  Streams flat;
  simtime::Scheduler::Waits since[2];
  for (std::size_t i = 0; i < recording.events.size(); ++i) {
    const tools::RecordedEvent& event = recording.events[i];
    const int s = static_cast<int>(event.stream);
    StreamItems& stream = flat.streams[s];
    if (i < waits.size()) {
      since[s].woken = since[s].woken || waits[i].woken;
    }
    stream.lastNumber = i + 1;
    stream.lastMs = event.timeMs;
    Item item{i + 1, event.timeMs, &event, false, withWaits, since[s]};
    if (const auto* request = std::get_if<DriverRequest>(&event.what)) {
      item.byPlugin = true;
      if (IsRemotePoll(*request)) {
        if (!Holds(stream.polls, item)) stream.polls.push_back(item);
        if (tools::IsIdleRead(*request)) {
          IdleRun& run = stream.idle.back();
          if (!Holds(run.layouts, item)) run.layouts.push_back(item);
          run.polls += event.count;
          continue;
        }
      }
    } else {
      const auto& action = std::get<HostAction>(event.what);
      if (action.kind == HostAction::Kind::RemoteWindow) continue;
      item.byPlugin = action.kind == HostAction::Kind::Command;
    }
    since[s] = simtime::Scheduler::Waits{};
    stream.items.push_back(std::move(item));
    stream.idle.emplace_back();
  }
  return flat;
}

// ---- The comparison ----------------------------------------------------------------------------

// The first difference: its sentence, and where it lies on the replay's clock.
struct Difference {
  std::string sentence;
  double ms = 0;
};

std::string At(const Item& item, tools::Stream stream) { return EventPlace(item.number, item.timeMs, stream); }
std::string Words(const Item& item) { return EventWords(*item.event); }
std::string Shown(const Item& item, bool withLayout) { return EventShown(*item.event, withLayout); }

// The timing rule for a recording without waits (replay_check.h), for item i of a stream, whose
// events agree; none when it holds.
std::optional<Difference> TimingDifference(const std::vector<Item>& want, const std::vector<Item>& got, std::size_t i,
                                           tools::Stream stream) {
  const Item& replay = got[i];
  if (!replay.byPlugin || replay.waits.woken) return std::nullopt;
  // The first event of a stream is timed from the start of creation.
  const double recordedMs = want[i].timeMs - (i > 0 ? want[i - 1].timeMs : 0);
  const double replayedMs = replay.timeMs - (i > 0 ? got[i - 1].timeMs : 0);
  if (recordedMs >= replayedMs - kTimingSlackMs) return std::nullopt;
  return Difference{"at " + At(want[i], stream) + ": recorded " + Words(want[i]) + " " + Milliseconds(recordedMs) +
                        " after the stream's previous event, but the replay's plug-in waited " +
                        Milliseconds(replayedMs) + " before it: a recording's waits never come back early",
                    replay.timeMs};
}

// How --check compares a recording: the waits asked before each event, or for a recording without
// them the times (simulated time only), or neither (real time).
enum class Compared { Waits, Times, Neither };

// The first difference of item i of a stream, whose events agree, in the waits or the time the
// plug-in took to it.
std::optional<Difference> CompareTaken(const std::vector<Item>& a, const std::vector<Item>& b, std::size_t i,
                                       tools::Stream stream, Compared compared) {
  if (compared == Compared::Times) return TimingDifference(a, b, i, stream);
  if (compared != Compared::Waits || SameAsked(a[i].event->waits, b[i].event->waits)) return std::nullopt;
  const std::optional<std::string> waited =
      WaitsDifference(AskedWaits(a[i].event->waits), AskedWaits(b[i].event->waits), stream);
  if (!waited) return std::nullopt;
  return Difference{"at " + At(a[i], stream) + ": before " + Words(a[i]) + ", " + *waited, b[i].timeMs};
}

// The first difference in the order of a stream's events, or in the waits or times the plug-in took
// to them, if any; `count` counts the events that agree.
std::optional<Difference> CompareOrder(const StreamItems& want, const StreamItems& got, tools::Stream stream,
                                       Compared compared, std::size_t& count) {
  const std::vector<Item>& a = want.items;
  const std::vector<Item>& b = got.items;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size() && i < b.size() && SameEvent(a[i], b[i])) {
      if (std::optional<Difference> taken = CompareTaken(a, b, i, stream, compared)) return taken;
      ++count;
      continue;
    }
    if (i >= a.size()) {
      return Difference{"after " + (a.empty() ? std::string("the start") : At(a.back(), stream)) +
                            ": the recording has nothing more in the " + tools::StreamName(stream) +
                            " stream but replayed " + Words(b[i]),
                        b[i].timeMs};
    }
    if (i >= b.size()) {
      return Difference{"at " + At(a[i], stream) + ": recorded " + Words(a[i]) + " but replayed nothing",
                        b.empty() ? a[i].timeMs : b.back().timeMs};
    }
    const bool sameWords = Words(a[i]) == Words(b[i]);
    return Difference{
        "at " + At(a[i], stream) + ": recorded " + Shown(a[i], sameWords) + " but replayed " + Shown(b[i], sameWords),
        b[i].timeMs};
  }
  return std::nullopt;
}

// Where idle run i of a stream lies: before the event it ends at, or after the stream's last.
std::string IdlePlace(const StreamItems& want, std::size_t i, tools::Stream stream) {
  if (i + 1 < want.idle.size()) return "before " + At(want.items[i], stream);
  return want.items.empty() ? StreamPlace(stream) : "after " + At(want.items.back(), stream);
}

// An idle poll of the replay whose layout the recording's polls there did not have, in words.
Difference UnknownIdlePoll(const StreamItems& want, const IdleRun& recorded, const Item& poll, std::size_t i,
                           tools::Stream stream) {
  const std::string where = IdlePlace(want, i, stream);
  if (want.polls.empty()) {
    return {where + ": the recording has no poll in this stream but replayed " + Shown(poll, true), poll.timeMs};
  }
  // Where the recording has no idle poll (a gap too short for one), any layout it polled with would do.
  const std::vector<Item>& candidates = recorded.layouts.empty() ? want.polls : recorded.layouts;
  // The same request after other waits: the waits are the difference.
  const auto alike =
      std::find_if(candidates.begin(), candidates.end(), [&](const Item& other) { return SameEvent(other, poll); });
  if (alike != candidates.end()) {
    std::optional<std::string> waited =
        WaitsDifference(AskedWaits(alike->event->waits), AskedWaits(poll.event->waits), stream);
    if (waited) return {where + ": before an idle poll, " + *waited, poll.timeMs};
  }
  const Item& like = recorded.layouts.empty() ? want.polls.front() : recorded.layouts.front();
  return {where + ": an idle poll has a layout the recording's polls there did not have: recorded " +
              Shown(like, true) + " but replayed " + Shown(poll, true),
          poll.timeMs};
}

// The first difference in a stream's idle polls, once its events agree: a layout the recording did
// not have in the same place, or a replay that stopped polling where the recording went on.
std::optional<Difference> CompareIdle(const StreamItems& want, const StreamItems& got, tools::Stream stream) {
  for (std::size_t i = 0; i < want.idle.size(); ++i) {
    const IdleRun& recorded = want.idle[i];
    for (const Item& poll : got.idle[i].layouts) {
      if (!Holds(recorded.layouts.empty() ? want.polls : recorded.layouts, poll)) {
        return UnknownIdlePoll(want, recorded, poll, i, stream);
      }
    }
    const bool end = i + 1 == want.idle.size();
    if (end && recorded.polls >= kTrailingIdleSeen && got.idle[i].polls == 0) {
      return Difference{IdlePlace(want, i, stream) + ": recorded " + Words(recorded.layouts.front()) + " (x" +
                            std::to_string(recorded.polls) + ") but replayed no poll",
                        got.items.empty() ? 0 : got.items.back().timeMs};
    }
  }
  return std::nullopt;
}

// The waits after each stream's last event (the worker's last wait on the filter road), once all
// else agrees.
std::optional<Difference> CompareWaitsAfter(const tools::Recording& recorded, const StreamItems& want,
                                            const tools::Recording& replayed, const StreamItems& got,
                                            tools::Stream stream) {
  const std::vector<tools::WaitRequest>& before = recorded.WaitsAfter(stream);
  const std::vector<tools::WaitRequest>& after = replayed.WaitsAfter(stream);
  if (SameAsked(before, after)) return std::nullopt;
  std::optional<std::string> waited = WaitsDifference(AskedWaits(before), AskedWaits(after), stream);
  if (!waited) return std::nullopt;
  const std::string where =
      want.lastNumber == 0 ? StreamPlace(stream) : AfterLastEventPlace(want.lastNumber, want.lastMs, stream);
  return Difference{where + ": " + *waited, got.lastMs};
}

}  // namespace

CheckResult CompareWithRecording(const tools::Recording& recorded, const tools::Recording& replayed, bool simulated,
                                 const std::vector<simtime::Scheduler::Waits>& waits) {
  const Compared compared = !simulated                 ? Compared::Neither
                            : recorded.waitsRecorded() ? Compared::Waits
                                                       : Compared::Times;
  const bool withWaits = compared == Compared::Waits;
  const Streams want = Flatten(recorded, {}, withWaits);
  const Streams got = Flatten(replayed, waits, withWaits);
  CheckResult result;
  std::optional<Difference> difference;
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    if (!difference) difference = CompareOrder(want[stream], got[stream], stream, compared, result.compared);
  }
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    if (!difference) difference = CompareIdle(want[stream], got[stream], stream);
  }
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    if (!difference && withWaits) difference = CompareWaitsAfter(recorded, want[stream], replayed, got[stream], stream);
  }
  if (difference) {
    result.difference = std::move(difference->sentence);
    result.differenceMs = difference->ms;
  }
  return result;
}

}  // namespace check
