// The recording waits: the plug-in's imports of WaitForSingleObject and Sleep are pointed here, and
// so are those of CreateEventW, CreateThread and CloseHandle, which tell the recorder the objects the
// plug-in made, so that a wait can name what it waited for. Each call goes on to the function the
// import held, unchanged; what the plug-in asked and how the call ended then go to the recorder
// attached at the time, on the calling thread.
#pragma once

#include <platform/platform.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/command_line/result.h"
#include "tools/plugin_loader/import_patch.h"

namespace probe_capture {
class Recorder;
}  // namespace probe_capture

namespace probe_hooks {

// The plug-in's imports of those five functions pointed at the recording ones, as long as it lives;
// none of them patched when one cannot be (then no wait is recorded, and the ToolError says why).
class WaitPatches {
 public:
  static tools::Result<std::unique_ptr<WaitPatches>> Apply(HMODULE module);
  WaitPatches(const WaitPatches&) = delete;
  WaitPatches& operator=(const WaitPatches&) = delete;
  ~WaitPatches();

 private:
  WaitPatches() = default;
  std::vector<std::unique_ptr<plugin_loader::ImportPatch>> patches_;
};

// Sends the recording functions' calls to `recorder` while it lives; on the way out it waits for
// calls in progress.
class WaitRecording {
 public:
  explicit WaitRecording(probe_capture::Recorder* recorder);
  WaitRecording(const WaitRecording&) = delete;
  WaitRecording& operator=(const WaitRecording&) = delete;
  ~WaitRecording();
};

}  // namespace probe_hooks
