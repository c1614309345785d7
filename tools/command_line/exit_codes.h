// The tools' exit codes, one table for bdaext-sim and bdaext-probe: an outcome has the same code in
// both, and every code but 0 comes with its sentence on the error output.
#pragma once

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

}  // namespace tools
