// A recording as a scenario: the recorded host's calls become the actions at their times; the
// device is the recording's own (replay_device.cpp).
#include <algorithm>

#include "scenario_reading.h"
#include "tools/common/recording_json.h"

namespace sim {
namespace reading {

void ReadRecorded(const tools::Field& root, Scenario& scenario) {
  tools::Recording recording = tools::ReadRecording(root);
  scenario.description = recording.description;
  double windowEnd = 0;
  for (const tools::RecordedEvent& event : recording.events) {
    const auto* host = std::get_if<tools::HostAction>(&event.what);
    if (host == nullptr) continue;
    Action action;
    action.timeMs = event.timeMs;
    switch (host->kind) {
      case tools::HostAction::Kind::Create:
        scenario.callback = host->callback;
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
}  // namespace sim
