// A recording as a scenario: the recorded host's calls become the actions at their times; the
// device is the recording's own (tools/tuner/replayed_tuner.cpp).
#include <algorithm>

#include "tools/recording/recording_json.h"
#include "tools/scenario/scenario_reading.h"

namespace scenario {
namespace reading {

void ReadRecorded(const tools::Field& root, Scenario& scenario, tools::RecordedEventsReader* streamed) {
  tools::Recording recording = tools::ReadRecording(root, streamed);
  scenario.description = recording.description;
  double windowEnd = 0;
  bool created = false;
  for (std::size_t i = 0; i < recording.events.size(); ++i) {
    const tools::RecordedEvent& event = recording.events[i];
    const auto* host = std::get_if<tools::HostAction>(&event.what);
    if (host == nullptr) continue;
    // A host that loads the plug-in may read its offline record before it offers it a tuner; that
    // is all it can do without an instance.
    if (!created && event.stream == tools::Stream::Host && host->kind != tools::HostAction::Kind::Create) {
      if (host->kind != tools::HostAction::Kind::OfflineInfo) {
        throw ScenarioError("recorded.events[" + std::to_string(i) + "]",
                            "only offlineInfo can come before create in the host stream");
      }
      Action before;
      before.kind = Action::Kind::OfflineInfo;
      scenario.beforeCreation.push_back(before);
      continue;
    }
    Action action;
    action.timeMs = event.timeMs;
    switch (host->kind) {
      case tools::HostAction::Kind::Create:
        scenario.callback = host->callback;
        created = true;
        continue;
      case tools::HostAction::Kind::RemoteWindow:
        windowEnd = std::max(windowEnd, event.timeMs + host->durationMs);
        continue;
      case tools::HostAction::Kind::Command:
        continue;
      case tools::HostAction::Kind::GetInfo:
        action.kind = Action::Kind::GetInfo;
        break;
      case tools::HostAction::Kind::OfflineInfo:
        action.kind = Action::Kind::OfflineInfo;
        break;
      case tools::HostAction::Kind::Destroy:
        action.kind = Action::Kind::Destroy;
        break;
      case tools::HostAction::Kind::DiSEqC:
        action.kind = Action::Kind::DiSEqC;
        action.bytes = host->bytes;
        action.length = host->length;
        action.count = host->count;
        action.pauseMs = host->pauseMs;
        break;
    }
    scenario.actions.push_back(action);
  }
  // The host keeps the instance for the remote window as recorded, even if the destruction was
  // recorded earlier than the window's end (it never is by the probe).
  for (Action& action : scenario.actions) {
    if (action.kind == Action::Kind::Destroy) action.timeMs = std::max(action.timeMs, windowEnd);
  }
  scenario.recording = std::move(recording);
}

}  // namespace reading
}  // namespace scenario
