// What an interrupt does to a run (Ctrl-C, the console's window closed, natively also SIGTERM and
// SIGHUP), in both builds (output_file_posix.cpp, output_file_win32.cpp, beside the files they keep
// from being left half-written): no file is left half-written, what was at its name is as it was,
// and the run says that it was interrupted, with the code the exit-code table names.
#pragma once

#include <string>

namespace tools {

// From now on an interrupt ends the process at once: the temporary file of a write in progress is
// removed, `sentence` is written on stderr, and the process ends with kExitInterrupted (natively by
// the signal itself, which a shell shows as 128 + its number: 130 for Ctrl-C, as the table has it).
// Natively a write past the file-size limit then fails with EFBIG and is said as a full disk is,
// instead of ending the process. Call it before the program starts any thread.
void EndOnInterrupt(const std::string& sentence);
// The sentence an interrupt writes from now on (an escaped line, as tools::WriteLine shows it).
void SetInterruptSentence(const std::string& sentence);

// For a program that handles the interrupt itself and ends its run in order (the probe, which still
// destroys the plug-in's instance): from now on a write in progress or begun is abandoned, its
// temporary file removed, and says EINTR.
void MarkInterrupted();
bool Interrupted();

}  // namespace tools
