// A recording's file: checked for writing before anything is sent to a tuner, written once the
// tuner's instance is gone, with its origin filled in.
#pragma once

#include <string>

#include "plugin/host_interface.h"
#include "recording_origin.h"
#include "tools/recording/recording.h"

namespace probe {

// Whether `path` (UTF-8) can be written, tried without changing it: opened for appending, so that
// a file already there keeps its content, and removed again if the try made it. False, with a
// sentence in `error` naming `what` ("the recording", "the timeline"), when it cannot.
bool CheckOutputFile(const std::string& path, const char* what, std::string& error);
inline bool CheckRecordingFile(const std::string& path, std::string& error) {
  return CheckOutputFile(path, "the recording", error);
}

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

// Writes the recording to `path` as the simulator reads it; false, with a sentence in `error`, when
// the file cannot be written in full.
bool WriteRecordingFile(const std::string& path, const tools::Recording& recording, std::string& error);
// Writes `text` to `path` (UTF-8) in one go; false, with a sentence naming `what`, when it cannot.
bool WriteOutputFile(const std::string& path, const std::string& text, const char* what, std::string& error);

}  // namespace probe
