// The standard output and error as the tools write them (WriteText and WriteLine, terminal_text.h).
// Every write is checked. The standard output's first failure (a full disk, /dev/full, a closed
// descriptor, a pipe whose reader went away) is kept and nothing more is tried after it, so that the
// run goes on to its end at no cost, writes the files it was asked for, and says the failure then.
// In the Windows build the bytes for a file, a pipe or a device are held in a block and written with
// WriteFile (which, unlike the C runtime, reports every failure) when the block is full, when the
// program flushes and before anything goes to the error output; a console gets each text as it comes,
// wide. Natively each text is written as it comes: the crash report, a signal handler, could not
// write out a block.
#pragma once

#include <optional>
#include <string>

namespace tools {

struct OutputFailure {
  // The reader went away (a pipe into `head`): the run ends quietly, as Unix tools do.
  bool closed = false;
  // The system's words, the same in both builds: "No space left on device", "Bad file descriptor".
  std::string reason;
};

// First thing in a tool's main. Natively SIGPIPE is ignored, so that a closed pipe is a failed write
// the tool sees and outlives; a standard descriptor that is closed (`>&-`) is given /dev/null, so that
// no file the tool opens takes its number and receives the trace, and a closed standard output counts
// as failed from the start. What the standard output holds is written at exit() too.
void PrepareStandardStreams();

// Writes what the standard output holds; its first failure since the start, if it failed.
std::optional<OutputFailure> FlushStandardOutput();

}  // namespace tools
