// A recording's file: tried before the tuners are, finished with its origin and written in one go.
#include "recording_file.h"

#include <platform/platform.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/host/plugin_library.h"
#include "tools/recording/recording_json.h"

namespace probe {
namespace {

// Gives the failures of the check and of the write one wording, so a caller can show `error` as it
// is. With "the timeline", a path of "out.html" and "it is a folder" it reads "cannot write the
// timeline to out.html: it is a folder".
std::string CannotWrite(const std::string& path, const char* what, const std::string& why) {
  return std::string("cannot write ") + what + " to " + path + ": " + why;
}

}  // namespace

bool CheckOutputFile(const std::string& path, const char* what, std::string& error) {
  const std::wstring wide = tools::Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A folder is ruled out before the open, whose own failure would only say that permission was
  // denied.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = CannotWrite(path, what, "it is a folder");
    return false;
  }
  // This has to be known before the open, since opening for appending creates a missing file and
  // afterwards the two cases look alike.
  const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  // Append mode leaves an earlier file's bytes alone; "wb", which the real write uses, would empty
  // it before there is anything to replace it with.
  std::FILE* file = _wfopen(wide.c_str(), L"ab");
  if (file == nullptr) {
    error = CannotWrite(path, what, std::strerror(errno));
    return false;
  }
  std::fclose(file);
  // The file is closed first because Windows does not delete a file the C runtime still holds
  // open.
  if (!existed) DeleteFileW(wide.c_str());
  return true;
}

tools::Recording FinishRecording(tools::Recording captured, const OfflineInfo& offline, const PluginFile& plugin,
                                 const std::string& label, const std::string& tunerName,
                                 const std::string& devicePath) {
  // The event's time is not set here, so it keeps its default instead of one counted from the
  // start of creation.
  tools::RecordedEvent event;
  event.what = tools::InfoAction(tools::HostAction::Kind::OfflineInfo, offline.result, offline.info);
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

bool WriteRecordingFile(const std::string& path, const tools::Recording& recording, std::string& error) {
  return WriteOutputFile(path, tools::RecordingJson(recording), "the recording", error);
}

bool WriteOutputFile(const std::string& path, const std::string& text, const char* what, std::string& error) {
  // Binary mode writes line ends as they stand in `text`, and an earlier file at `path` is
  // replaced.
  std::FILE* file = _wfopen(tools::Widen(path).c_str(), L"wb");
  if (file == nullptr) {
    error = CannotWrite(path, what, std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing flushes what the C runtime still buffers, so a full disk may show only here. It is a
  // statement of its own so that the file is closed after a short write too.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = CannotWrite(path, what, "the disk did not take all of it");
    return false;
  }
  return true;
}

}  // namespace probe
