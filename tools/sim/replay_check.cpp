// The comparison behind --check. Each side becomes, per stream, a list of what is compared: a key
// (what must be equal) and the words the sentence shows. Idle polls are left out of the order,
// since how many fall between two events depends on timing; their layout is still checked.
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

// The key alone decides whether two items agree. The words only appear in the reported sentence,
// so two items with equal keys and different words still count as the same.
struct Item {
  // Counted over both streams together, idle polls and remote windows included, so numbers in one
  // stream's list can jump: a Set at 1, an idle poll at 2 and a Set at 3 give items 1 and 3.
  std::size_t number;  // the event's place in its recording, from 1
  double timeMs;
  std::string key;
  std::string words;
};

// The request as the plug-in made it: not the driver's answer.
std::string RequestKey(const DriverRequest& request) {
  std::string key = tools::RequestKindText(request);
  switch (request.kind) {
    case DriverRequest::Kind::QuerySupported:
      break;
    case DriverRequest::Kind::Set:
      // The bytes sent are part of the key, but of the instance data only the length is.
      key += " instance " + std::to_string(request.instanceLength) + " value " + tools::Hex(request.sent);
      break;
    case DriverRequest::Kind::Get:
      // The answer's size stands for the buffer the plug-in offered. Its bytes stay out of the
      // key, since they are the driver's part.
      key += " instance " + std::to_string(request.instanceLength) + " buffer " + std::to_string(request.answer.size());
      break;
    case DriverRequest::Kind::DeviceControl:
      key += " ioctl " + tools::Hex32(request.ioControl) + " input " + tools::Hex(request.sent) + " output " +
             std::to_string(request.answer.size());
      break;
  }
  return key;
}

// Flatten uses this text as the key too, so a field left out here is no longer compared, and two
// actions that must differ need different texts.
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
      // Flatten drops remote windows before it calls this, so the empty text never becomes a key.
      break;
  }
  return "";
}

// The arrays are indexed by the stream's numeric value, so Host and Worker have to be 0 and 1.
struct Streams {
  std::vector<Item> items[2];
  std::set<std::string> pollKeys[2];                        // every poll's layout
  std::vector<std::pair<Item, tools::Stream>> idleLayouts;  // the first idle poll of each layout
};

Streams Flatten(const tools::Recording& recording) {
  Streams streams;
  std::set<std::string> seenIdle;
  for (std::size_t i = 0; i < recording.events.size(); ++i) {
    const tools::RecordedEvent& event = recording.events[i];
    const int stream = static_cast<int>(event.stream);
    Item item{i + 1, event.timeMs, "", ""};
    if (const auto* request = std::get_if<DriverRequest>(&event.what)) {
      item.key = RequestKey(*request);
      const tools::Event decoded = tools::DecodeRecorded(*request);
      item.words = decoded.text;
      if (IsRemotePoll(*request)) {
        // Done before the idle test, so a poll that found a key also makes its layout known.
        streams.pollKeys[stream].insert(item.key);
        if (decoded.idle) {
          // The stream's number goes in front of the key, so one layout polled on both streams is
          // kept once for each.
          if (seenIdle.insert(std::to_string(stream) + item.key).second) {
            streams.idleLayouts.emplace_back(item, event.stream);
          }
          continue;
        }
      }
    } else {
      const auto& action = std::get<HostAction>(event.what);
      if (action.kind == HostAction::Kind::RemoteWindow) continue;
      item.words = HostWords(action);
      item.key = item.words;
    }
    streams.items[stream].push_back(std::move(item));
  }
  return streams;
}

std::string At(const Item& item, tools::Stream stream) {
  char time[32];
  std::snprintf(time, sizeof(time), "%.1f", item.timeMs);
  return "event " + std::to_string(item.number) + " (" + tools::StreamName(stream) + " stream, " + time + " ms)";
}

}  // namespace

// Stops at the first difference and walks the host's stream before the worker's, so a host
// difference is reported even when the worker's stream differs at an earlier time. Idle layouts
// are looked at only when both ordered lists agree, and idle polls do not add to the compared
// count.
CheckResult CompareWithRecording(const tools::Recording& recorded, const tools::Recording& replayed) {
  const Streams want = Flatten(recorded);
  const Streams got = Flatten(replayed);
  CheckResult result;
  for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    const int s = static_cast<int>(stream);
    const std::vector<Item>& a = want.items[s];
    const std::vector<Item>& b = got.items[s];
    // Runs to the longer list's end, so a missing or surplus tail is a difference: with five
    // recorded and three replayed items that match, compared reaches 3 and the fourth recorded
    // item is reported.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      if (i < a.size() && i < b.size() && a[i].key == b[i].key) {
        ++result.compared;
        continue;
      }
      // Every earlier index matched, or the function would have returned, so b[i] is the first
      // surplus item and a.back() the last one that agreed.
      if (i >= a.size()) {
        const Item& last = b[i];
        result.differenceMs = last.timeMs;
        result.difference = "after " + (a.empty() ? std::string("the start") : At(a.back(), stream)) +
                            " the recording has nothing more in the " + tools::StreamName(stream) +
                            " stream but replayed " + last.words;
      } else if (i >= b.size()) {
        // The missing event has no time in the replay, so the last replayed item of this stream
        // gives it. With no such item, the recorded time is all there is.
        result.differenceMs = b.empty() ? a[i].timeMs : b.back().timeMs;
        result.difference = At(a[i], stream) + ": recorded " + a[i].words + " but replayed nothing";
      } else {
        result.differenceMs = b[i].timeMs;
        result.difference = At(a[i], stream) + ": recorded " + a[i].words + " but replayed " + b[i].words;
      }
      return result;
    }
  }
  // Checked one way only: a layout the recording had and the replay never used is no difference.
  for (const auto& [item, stream] : got.idleLayouts) {
    if (want.pollKeys[static_cast<int>(stream)].count(item.key) == 0) {
      result.differenceMs = item.timeMs;
      result.difference = "an idle poll of the " + std::string(tools::StreamName(stream)) +
                          " stream has a layout none of the recording's polls had: replayed " + item.words;
      return result;
    }
  }
  return result;
}

}  // namespace sim
