// The comparison behind --check. Each side becomes, per stream, a list of what is compared: a key
// (what must be equal) and the words the sentence shows, with its time and, on the replay's side,
// how its thread spent the time before it. Idle polls are left out of the order (the replay serves
// the recorded polls in turn, so the ones between two events are the same); their layout is still
// checked, and their waits count towards the next event's interval.
#include "replay_check.h"

#include <cstdio>
#include <set>

#include "device/property_sets.h"
#include "replay_answers.h"
#include "tools/trace/names.h"

namespace sim {
namespace {

using tools::DriverRequest;
using tools::HostAction;

struct Item {
  std::size_t number;  // the event's place in its recording, from 1
  double timeMs;
  std::string key;
  std::string words;
  bool byPlugin = false;            // a driver request or an OnCommand: the plug-in's own timing
  simtime::Scheduler::Waits waits;  // the replay's: since the previous item of the stream
};

// The request as the plug-in made it: not the driver's answer.
std::string RequestKey(const DriverRequest& request) {
  std::string key = tools::RequestKindText(request);
  switch (request.kind) {
    case DriverRequest::Kind::QuerySupported:
      break;
    case DriverRequest::Kind::Set:
      key += " instance " + std::to_string(request.instanceLength) + " value " + tools::Hex(request.sent);
      break;
    case DriverRequest::Kind::Get:
      key += " instance " + std::to_string(request.instanceLength) + " buffer " + std::to_string(request.answer.size());
      break;
    case DriverRequest::Kind::DeviceControl:
      key += " ioctl " + tools::Hex32(request.ioControl) + " input " + tools::Hex(request.sent) + " output " +
             std::to_string(request.answer.size());
      break;
  }
  return key;
}

std::string HostWords(const HostAction& action) {
  switch (action.kind) {
    case HostAction::Kind::Create:
      return std::string("BdaExt_CreateInstance2 -> ") + (action.result ? "instance" : "null");
    case HostAction::Kind::GetInfo:
    case HostAction::Kind::OfflineInfo:
      return std::string(action.kind == HostAction::Kind::GetInfo ? "GetInfo" : "BdaExt_GetOfflineInfo") + " -> " +
             (action.result ? "true " : "false ") + tools::Hex(action.record);
    case HostAction::Kind::DiSEqC:
      return "SendDiSEqC " + tools::Hex(action.bytes) + " length " + std::to_string(action.length) + " count " +
             std::to_string(action.count) + " pause " + std::to_string(action.pauseMs) + " ms -> " +
             (action.result ? "true" : "false") + ", record now " + tools::Hex(action.after);
    case HostAction::Kind::Command:
      return "OnCommand \"" + action.name + "\"";
    case HostAction::Kind::Destroy:
      return "BdaExt_DestroyInstance";
    case HostAction::Kind::RemoteWindow:
      break;
  }
  return "";
}

struct Streams {
  std::vector<Item> items[2];
  std::set<std::string> pollKeys[2];                        // every poll's layout
  std::vector<std::pair<Item, tools::Stream>> idleLayouts;  // the first idle poll of each layout
};

Streams Flatten(const tools::Recording& recording, const std::vector<simtime::Scheduler::Waits>& waits) {
  Streams streams;
  std::set<std::string> seenIdle;
  simtime::Scheduler::Waits since[2];
  for (std::size_t i = 0; i < recording.events.size(); ++i) {
    const tools::RecordedEvent& event = recording.events[i];
    const int stream = static_cast<int>(event.stream);
    if (i < waits.size()) {
      since[stream].timedOut += waits[i].timedOut;
      since[stream].woken = since[stream].woken || waits[i].woken;
    }
    Item item{i + 1, event.timeMs, "", "", false, {}};
    item.waits = since[stream];
    if (const auto* request = std::get_if<DriverRequest>(&event.what)) {
      item.byPlugin = true;
      item.key = RequestKey(*request);
      const tools::Event decoded = tools::DecodeRecorded(*request);
      item.words = decoded.text;
      if (IsRemotePoll(*request)) {
        streams.pollKeys[stream].insert(item.key);
        if (decoded.idle) {
          if (seenIdle.insert(std::to_string(stream) + item.key).second) {
            streams.idleLayouts.emplace_back(item, event.stream);
          }
          continue;
        }
      }
    } else {
      const auto& action = std::get<HostAction>(event.what);
      if (action.kind == HostAction::Kind::RemoteWindow) continue;
      item.byPlugin = action.kind == HostAction::Kind::Command;
      item.words = HostWords(action);
      item.key = item.words;
    }
    since[stream] = simtime::Scheduler::Waits{};
    streams.items[stream].push_back(std::move(item));
  }
  return streams;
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

// The timing rule (replay_check.h) for item i of a stream, whose keys agree; none when it holds.
std::optional<std::string> TimingDifference(const std::vector<Item>& want, const std::vector<Item>& got, std::size_t i,
                                            tools::Stream stream) {
  const Item& replay = got[i];
  if (!replay.byPlugin || replay.waits.woken) return std::nullopt;
  // The first event of a stream is timed from the start of creation.
  const double recordedMs = want[i].timeMs - (i > 0 ? want[i - 1].timeMs : 0);
  const double replayedMs = replay.timeMs - (i > 0 ? got[i - 1].timeMs : 0);
  const int waits = replay.waits.timedOut;
  const double latestMs = (1 + kLateShare) * replayedMs + waits * kTimerTickMs + kTimingSlackMs;
  const std::string recordedWords =
      At(want[i], stream) + ": recorded " + want[i].words + " " + Ms(recordedMs) + " after the stream's previous event";
  if (recordedMs < replayedMs - kTimingSlackMs) {
    return recordedWords + ", but the replay took " + Ms(replayedMs) + ": a recording's waits never come back early";
  }
  if (recordedMs > latestMs) {
    return recordedWords + ", but the replay's " + std::to_string(waits) + " wait(s) took " + Ms(replayedMs) +
           ", which waits late by a tick and half their length make " + Ms(latestMs) + " at most";
  }
  return std::nullopt;
}

}  // namespace

CheckResult CompareWithRecording(const tools::Recording& recorded, const tools::Recording& replayed,
                                 const std::vector<simtime::Scheduler::Waits>& waits) {
  const Streams want = Flatten(recorded, {});
  const Streams got = Flatten(replayed, waits);
  const bool timed = !waits.empty();
  CheckResult result;
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    const int s = static_cast<int>(stream);
    const std::vector<Item>& a = want.items[s];
    const std::vector<Item>& b = got.items[s];
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      if (i < a.size() && i < b.size() && a[i].key == b[i].key) {
        if (timed) result.difference = TimingDifference(a, b, i, stream);
        if (result.difference) return result;
        ++result.compared;
        continue;
      }
      if (i >= a.size()) {
        const Item& last = b[i];
        result.difference = "after " + (a.empty() ? std::string("the start") : At(a.back(), stream)) +
                            " the recording has nothing more in the " + tools::StreamName(stream) +
                            " stream but replayed " + last.words;
      } else if (i >= b.size()) {
        result.difference = At(a[i], stream) + ": recorded " + a[i].words + " but replayed nothing";
      } else {
        result.difference = At(a[i], stream) + ": recorded " + a[i].words + " but replayed " + b[i].words;
      }
      return result;
    }
  }
  for (const auto& [item, stream] : got.idleLayouts) {
    if (want.pollKeys[static_cast<int>(stream)].count(item.key) == 0) {
      result.difference = "an idle poll of the " + std::string(tools::StreamName(stream)) +
                          " stream has a layout none of the recording's polls had: replayed " + item.words;
      return result;
    }
  }
  return result;
}

}  // namespace sim
