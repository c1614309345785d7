// A recording's file: checked for writing before anything is sent to a tuner (tools/files), written
// once the tuner's instance is gone, with its origin filled in.
#pragma once

#include <string>

#include "plugin/host_interface.h"
#include "tools/probe_capture/recording_origin.h"
#include "tools/recording/recording.h"

namespace probe_capture {

// The recording, as the sentences about its file name it.
inline constexpr const char* kRecordingFile = "the recording";

// A tuner's recording as the probe writes it: what was captured while it was probed, after the
// host's BdaExt_GetOfflineInfo (which came before the tuner's creation), with the origin: the
// probe's version, the plug-in file's, the tuner as the system names it (`label` is "tuner 0
// \"...\"", for the description).
struct OfflineInfo {
  bool result = false;
  bdaext::BdaExtInfo info{};
};
tools::Recording FinishRecording(tools::Recording captured, const OfflineInfo& offline, const PluginFile& plugin,
                                 const std::string& label, const std::string& tunerName, const std::string& devicePath);

// Writes the recording to `path` (UTF-8) as the simulator reads it; a tools::ToolError when the file
// cannot be written in full.
void WriteRecordingFile(const std::string& path, const tools::Recording& recording);

}  // namespace probe_capture
