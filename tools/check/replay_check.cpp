// The comparison behind --check. Each side becomes, per stream, a list of what is compared: each
// event's place and time and, on the replay's side, how its thread spent the time before it; its key
// (what must be equal), the waits the plug-in asked for before it and the words the sentence shows
// are made from the event when they are needed, so that a day's recording is not held twice more as
// text. Idle polls are
// left out of the order; the layout of each, with the waits before it, is still checked against the
// recording's idle polls in the same place, between the same two events, and in a recording without
// waits their time counts towards the next event's interval (the timing rule, replay_check.h).
#include "tools/check/replay_check.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "device/property_sets.h"
#include "tools/check/replay_waits.h"
#include "tools/host_calls/host_events.h"
#include "tools/request_words/names.h"
#include "tools/request_words/request_decoding.h"
#include "tools/request_words/request_names.h"

namespace sim {
namespace {

using tools::DriverRequest;
using tools::HostAction;
using tools::IsRemotePoll;

struct Item {
  std::size_t number;  // the event's place in its recording, from 1
  double timeMs;
  const tools::RecordedEvent* event;
  bool byPlugin = false;            // a driver request or an OnCommand: the plug-in's own timing
  bool withWaits = false;           // a poll's key holds the waits before it, which are compared
  simtime::Scheduler::Waits waits;  // the replay's: since the previous item of the stream
};

// The request's layout as the plug-in made it (not the driver's answer); with its kind, pin, set and
// property it is what must be equal.
std::string RequestLayout(const DriverRequest& request) {
  switch (request.kind) {
    case DriverRequest::Kind::QuerySupported:
      break;
    case DriverRequest::Kind::Set:
      return "instance " + std::to_string(request.instanceLength) + " value " + tools::Hex(request.sent);
    case DriverRequest::Kind::Get:
      return "instance " + std::to_string(request.instanceLength) + " buffer " + std::to_string(request.answer.size());
    case DriverRequest::Kind::DeviceControl:
      return "ioctl " + tools::Hex32(request.ioControl) + " input " + tools::Hex(request.sent) + " output " +
             std::to_string(request.answer.size());
  }
  return "";
}

const DriverRequest* RequestOf(const Item& item) { return std::get_if<DriverRequest>(&item.event->what); }

// A request's layout as the plug-in made it (RequestLayout); none for a host call.
std::string Layout(const Item& item) {
  const DriverRequest* request = RequestOf(item);
  return request != nullptr ? RequestLayout(*request) : "";
}

// What must be equal: a request's kind, pin, set, property and layout; a host call's words.
std::string Key(const Item& item) {
  const DriverRequest* request = RequestOf(item);
  if (request == nullptr) return tools::HostActionWords(std::get<HostAction>(item.event->what));
  return tools::RequestKindText(*request) + " " + RequestLayout(*request);
}

// The words the sentence shows: a request's trace line, a host call's own.
std::string Words(const Item& item) {
  const DriverRequest* request = RequestOf(item);
  return request != nullptr ? tools::DecodeRequest(*request).text
                            : tools::HostActionWords(std::get<HostAction>(item.event->what));
}

// The words of an item, with its layout where the words alone would not show the difference.
std::string Shown(const Item& item, bool withLayout) {
  const std::string layout = Layout(item);
  return withLayout && !layout.empty() ? Words(item) + " with " + layout : Words(item);
}

// The waits the plug-in asked for right before it.
std::vector<tools::WaitRequest> Asked(const Item& item) { return AskedWaits(item.event->waits); }

// A poll's key with the waits before it, where they are compared.
std::string PollKey(const Item& item) {
  return item.withWaits ? Key(item) + " after " + WaitsKey(Asked(item)) : Key(item);
}

// A recording that goes on polling for at least this many idle polls after a stream's last event
// shows a worker that was still polling; a replay of the same span polls after that event too.
constexpr int kTrailingIdleSeen = 2;

// The idle polls between two compared events of a stream (or after the last): how many, and the
// first of each layout. Their number is not compared, their layouts are.
struct IdleRun {
  std::vector<Item> layouts;
  int polls = 0;

  bool Has(const std::string& pollKey) const {
    return std::any_of(layouts.begin(), layouts.end(), [&](const Item& item) { return PollKey(item) == pollKey; });
  }
};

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
        const std::string pollKey = PollKey(item);
        const auto& polls = stream.polls;
        if (std::none_of(polls.begin(), polls.end(), [&](const Item& poll) { return PollKey(poll) == pollKey; })) {
          stream.polls.push_back(item);
        }
        if (tools::IsIdleRead(*request)) {
          IdleRun& run = stream.idle.back();
          if (!run.Has(pollKey)) run.layouts.push_back(item);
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

std::string At(const Item& item, tools::Stream stream) {
  char time[32];
  std::snprintf(time, sizeof(time), "%.1f", item.timeMs);
  return "event " + std::to_string(item.number) + " (" + tools::StreamName(stream) + " stream, " + time + " ms)";
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f ms", ms);
  return text;
}

// The timing rule for a recording without waits (replay_check.h), for item i of a stream, whose
// keys agree; none when it holds.
std::optional<std::string> TimingDifference(const std::vector<Item>& want, const std::vector<Item>& got, std::size_t i,
                                            tools::Stream stream) {
  const Item& replay = got[i];
  if (!replay.byPlugin || replay.waits.woken) return std::nullopt;
  // The first event of a stream is timed from the start of creation.
  const double recordedMs = want[i].timeMs - (i > 0 ? want[i - 1].timeMs : 0);
  const double replayedMs = replay.timeMs - (i > 0 ? got[i - 1].timeMs : 0);
  if (recordedMs >= replayedMs - kTimingSlackMs) return std::nullopt;
  return "at " + At(want[i], stream) + ": recorded " + Words(want[i]) + " " + Ms(recordedMs) +
         " after the stream's previous event, but the replay's plug-in waited " + Ms(replayedMs) +
         " before it: a recording's waits never come back early";
}

// How --check compares a recording: the waits asked before each event, or for a recording without
// them the times (simulated time only), or neither (real time).
enum class Compared { Waits, Times, Neither };

// The first difference in the order of a stream's events, or in the waits or times the plug-in took
// to them, if any. `ms` is where the difference lies on the replay's clock.
std::optional<std::string> CompareOrder(const StreamItems& want, const StreamItems& got, tools::Stream stream,
                                        Compared compared, std::size_t& count, double& ms) {
  const std::vector<Item>& a = want.items;
  const std::vector<Item>& b = got.items;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size() && i < b.size() && Key(a[i]) == Key(b[i])) {
      if (compared == Compared::Waits) {
        std::optional<std::string> waited = WaitsDifference(Asked(a[i]), Asked(b[i]), stream);
        if (waited) {
          ms = b[i].timeMs;
          return "at " + At(a[i], stream) + ": before " + Words(a[i]) + ", " + *waited;
        }
      }
      if (compared == Compared::Times) {
        std::optional<std::string> late = TimingDifference(a, b, i, stream);
        if (late) {
          ms = b[i].timeMs;
          return late;
        }
      }
      ++count;
      continue;
    }
    if (i >= a.size()) {
      ms = b[i].timeMs;
      return "after " + (a.empty() ? std::string("the start") : At(a.back(), stream)) +
             ": the recording has nothing more in the " + tools::StreamName(stream) + " stream but replayed " +
             Words(b[i]);
    }
    if (i >= b.size()) {
      ms = b.empty() ? a[i].timeMs : b.back().timeMs;
      return "at " + At(a[i], stream) + ": recorded " + Words(a[i]) + " but replayed nothing";
    }
    ms = b[i].timeMs;
    const bool sameWords = Words(a[i]) == Words(b[i]);
    return "at " + At(a[i], stream) + ": recorded " + Shown(a[i], sameWords) + " but replayed " +
           Shown(b[i], sameWords);
  }
  return std::nullopt;
}

// The first difference in a stream's idle polls, once its events agree: a layout the recording did
// not have in the same place, or a replay that stopped polling where the recording went on.
std::optional<std::string> CompareIdle(const StreamItems& want, const StreamItems& got, tools::Stream stream,
                                       double& ms) {
  for (std::size_t i = 0; i < want.idle.size(); ++i) {
    const IdleRun& recorded = want.idle[i];
    const bool end = i + 1 == want.idle.size();
    const std::string where = end ? (want.items.empty() ? std::string("in the ") + tools::StreamName(stream) + " stream"
                                                        : "after " + At(want.items.back(), stream))
                                  : "before " + At(want.items[i], stream);
    for (const Item& poll : got.idle[i].layouts) {
      // Where the recording has no idle poll (a gap too short for one), any layout it polled with will do.
      const std::vector<Item>& candidates = recorded.layouts.empty() ? want.polls : recorded.layouts;
      const std::string pollKey = PollKey(poll);
      const bool known = std::any_of(candidates.begin(), candidates.end(),
                                     [&](const Item& other) { return PollKey(other) == pollKey; });
      if (known) continue;
      ms = poll.timeMs;
      if (want.polls.empty()) {
        return where + ": the recording has no poll in this stream but replayed " + Shown(poll, true);
      }
      // The same request after other waits: the waits are the difference.
      const auto alike = std::find_if(candidates.begin(), candidates.end(),
                                      [&](const Item& other) { return Key(other) == Key(poll); });
      if (alike != candidates.end()) {
        std::optional<std::string> waited = WaitsDifference(Asked(*alike), Asked(poll), stream);
        if (waited) return where + ": before an idle poll, " + *waited;
      }
      const Item& like = recorded.layouts.empty() ? want.polls.front() : recorded.layouts.front();
      return where + ": an idle poll has a layout the recording's polls there did not have: recorded " +
             Shown(like, true) + " but replayed " + Shown(poll, true);
    }
    if (end && recorded.polls >= kTrailingIdleSeen && got.idle[i].polls == 0) {
      ms = got.items.empty() ? 0 : got.items.back().timeMs;
      return where + ": recorded " + Words(recorded.layouts.front()) + " (x" + std::to_string(recorded.polls) +
             ") but replayed no poll";
    }
  }
  return std::nullopt;
}

// The waits after each stream's last event (the worker's last wait on the filter road), once all
// else agrees.
std::optional<std::string> CompareWaitsAfter(const tools::Recording& recorded, const StreamItems& want,
                                             const tools::Recording& replayed, const StreamItems& got,
                                             tools::Stream stream, double& ms) {
  std::optional<std::string> waited =
      WaitsDifference(AskedWaits(recorded.WaitsAfter(stream)), AskedWaits(replayed.WaitsAfter(stream)), stream);
  if (!waited) return std::nullopt;
  ms = got.lastMs;
  char time[32];
  std::snprintf(time, sizeof(time), "%.1f", want.lastMs);
  const std::string where = want.lastNumber == 0 ? std::string("in the ") + tools::StreamName(stream) + " stream"
                                                 : "after the " + std::string(tools::StreamName(stream)) +
                                                       " stream's last event (event " +
                                                       std::to_string(want.lastNumber) + ", " + time + " ms)";
  return where + ": " + *waited;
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
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    result.difference = CompareOrder(want[stream], got[stream], stream, compared, result.compared, result.differenceMs);
    if (result.difference) return result;
  }
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    result.difference = CompareIdle(want[stream], got[stream], stream, result.differenceMs);
    if (result.difference) return result;
  }
  if (!withWaits) return result;
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    result.difference = CompareWaitsAfter(recorded, want[stream], replayed, got[stream], stream, result.differenceMs);
    if (result.difference) return result;
  }
  return result;
}

}  // namespace sim
