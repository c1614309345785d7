// The tools' exit codes, one table for bdaext-sim and bdaext-probe: an outcome has the same code in
// both, and every code but 0 comes with its sentence on the error output. The table also says what
// each code means to each tool, in the words its --help lists them with (ExitCodesHelp).
#pragma once

#include <cstddef>
#include <string>

namespace tools {

// The run did what was asked: the simulator's scenario ran (with --check, as recorded); the probe's
// plug-in drives the tuner (each of those probed that it drives) and took the DiSEqC command.
inline constexpr int kExitSuccess = 0;
// The probe found no BDA tuner, no tuner of that number, or none that the plug-in drives or that
// could be opened.
inline constexpr int kExitNotDriven = 1;
// A bad command line, an input file that cannot be read or is not a scenario or recording, an output
// file that cannot be written, a standard output that cannot be written (a full disk, /dev/full, a
// closed descriptor: said once the run has ended, in place of a success), or a plug-in DLL that cannot
// be loaded or lacks the plug-in's exports.
inline constexpr int kExitBadInput = 2;
// The plug-in misbehaved: it crashed, left references on the tuner's objects or released one it did
// not hold, made a request of the driver after its destruction returned, or (the probe) refused the
// DiSEqC command of a tuner it drives.
inline constexpr int kExitFaulty = 3;
// The simulator's --check found a difference from the recording.
inline constexpr int kExitDiffers = 4;
// The simulation hangs (every thread waits with no time limit) or does not end.
inline constexpr int kExitHangs = 5;
// The run was interrupted (Ctrl-C, or the console's window closed): a file it was writing is not
// left half-written, and what was at that name before is as it was. 128 + SIGINT, as a shell has it.
inline constexpr int kExitInterrupted = 130;
// The reader of the standard output went away (a pipe into `head`): the run ends without a sentence,
// as Unix tools do, once the files it was asked to write are whole. 128 + SIGPIPE, as a shell has it.
// In place of a success only: a run that failed on its own keeps its code and its sentence.
inline constexpr int kExitOutputClosed = 141;

// The tool whose words for a code are meant.
enum class Tool { Simulator, Probe };

struct ExitCodeWords {
  int code;
  const char* simulator;  // null: bdaext-sim never ends so
  const char* probe;      // null: bdaext-probe never ends so
};

// Every code above, in order, with what it means to each tool.
inline constexpr ExitCodeWords kExitCodeTable[] = {
    {kExitSuccess, "ran (with --check: as recorded)", "the plug-in drives the tuner (and took the command)"},
    {kExitNotDriven, nullptr, "no tuner, or none it drives"},
    {kExitBadInput,
     "a bad command line, scenario or file, a plug-in that does not load, or a trace that cannot be written",
     "a bad command line, a DLL that cannot be loaded or lacks the exports, or a recording, page or trace that "
     "cannot be written"},
    {kExitFaulty, "the plug-in crashed, left references or made a request after its destruction",
     "the plug-in drives the tuner but refused the command or did not give back every reference it took, or it "
     "crashed"},
    {kExitDiffers, "--check found a difference", nullptr},
    {kExitHangs, "the simulation hangs or does not end", nullptr},
    {kExitInterrupted, "interrupted (Ctrl-C): the page is written whole or not at all, an earlier one kept",
     "interrupted (Ctrl-C): the instance is still destroyed, and a recording or page is written whole or not at "
     "all, an earlier one kept"},
    {kExitOutputClosed,
     "the trace's reader went away (a pipe into head), the run ended and its page written all the same",
     "the trace's reader went away (a pipe into more or head), the run ended and its recording and page written "
     "all the same"},
};

// What `tool` means by `code`, or null when it never ends with it.
const char* ExitCodeMeaning(Tool tool, int code);

// "Exit codes: 0 ...; 2 ...; ... ." with the tool's codes and words, its lines broken between words
// at `width` columns at most, without the last line's end.
std::string ExitCodesHelp(Tool tool, std::size_t width);

}  // namespace tools
