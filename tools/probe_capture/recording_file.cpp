// A recording's file: finished with its origin and written in one go.
#include "tools/probe_capture/recording_file.h"

#include "tools/files/files.h"
#include "tools/recording/recording_json.h"

namespace probe_capture {

// Takes the capture by value, so the caller's own copy is untouched unless it was moved in.
tools::Recording FinishRecording(tools::Recording captured, const OfflineInfo& offline, const PluginFile& plugin,
                                 const std::string& label, const std::string& tunerName,
                                 const std::string& devicePath) {
  tools::RecordedEvent event;
  event.what = tools::InfoAction(tools::HostAction::Kind::OfflineInfo, offline.result, offline.info);
  // Goes in front of everything captured, as the host made this call before creation; its time is
  // left at the default.
  captured.events.insert(captured.events.begin(), std::move(event));

  tools::RecordingOrigin& origin = captured.origin;
  origin.probeVersion = ProbeVersion();
  origin.pluginVersion = plugin.version;
  origin.pluginSha256 = plugin.sha256;
  origin.tunerName = tunerName;
  origin.devicePath = devicePath;
  captured.description = label + " recorded by bdaext-probe " + ProbeVersion();
  return captured;
}

// The whole text is built before the file is touched, so a failure while building it leaves the
// file as it was.
void WriteRecordingFile(const std::string& path, const tools::Recording& recording) {
  tools::WriteOutputFile(path, tools::RecordingJson(recording), kRecordingFile);
}

}  // namespace probe_capture
