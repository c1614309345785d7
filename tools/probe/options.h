// bdaext-probe's command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/probe_run/probe_session.h"

namespace probe {

// The program's name, as its usage, its version and each of its sentences begin.
inline constexpr const char* kProgramName = "bdaext-probe";
// The column the help's list of exit codes is broken at.
inline constexpr std::size_t kExitCodesWidth = 98;

struct Options {
  bool help = false;
  bool version = false;
  bool list = false;
  bool json = false;
  std::optional<int> device;  // none: every tuner in turn
  std::string dll;            // UTF-8; empty: BdaExtOrlisk.dll beside the program
  std::optional<probe_run::DiSEqCRequest> diseqc;
  bool diseqcHelp = false;  // --diseqc help: list the command names
  int remoteSeconds = 0;
  std::string record;    // UTF-8; empty: no recording
  std::string timeline;  // UTF-8; empty: no timeline page
};

inline constexpr int kLargestRepeat = 16;
inline constexpr int kLongestPauseMs = 1000;
inline constexpr int kLongestRemoteSeconds = 3600;
inline constexpr int kLargestDevice = 255;

// The options from the arguments after the program's name (declared once in options.cpp); throws
// tools::ToolError (kExitBadInput) with the sentence for a command line that cannot be carried out.
Options ParseOptions(const std::vector<std::string>& arguments);

// --diseqc's value: hex bytes ("E0 10 38 F0", "E0,10,38,F0", "0xE0 0x10" or "E01038F0", 1 to 12 of
// them) or a command's name ("switch 2 horizontal high"), sent once, with the composer's note; a
// tools::ToolError for a bad name, an argument out of range or anything else.
probe_run::DiSEqCRequest ParseDiSEqC(const std::string& text);

// Where the recording (or the timeline page) of a tuner goes: `file` itself when one tuner is
// probed; with several, the tuner's number before the extension of the file's name (probe.json ->
// probe-0.json, probe-1.json; recording -> recording-1).
std::string RecordingPath(const std::string& file, std::size_t tuner, bool severalTuners);

// The help, made from the options' declarations.
std::string UsageText();

}  // namespace probe
