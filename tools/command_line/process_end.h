// The one place a tool's process ends, with a code of the exit-code table (exit_codes.h), and the
// name each of its sentences begins with. Its main returns its code to EndProcess, and so does every
// other end: a hang in simulated time (the plug-in's threads stuck), a crash's report, an interrupt;
// nothing else in the tools ends the process. The platform's part is in process_end_posix.cpp and
// process_end_win32.cpp.
#pragma once

#include <string>
#include <system_error>

namespace tools {

// Names the running tool ("bdaext-sim"), first thing in its main: its sentences begin with it.
void NameProgram(const char* name);
// The tool's name, "" until it is named (a test's run).
const std::string& ProgramName();
// "bdaext-sim: " + sentence, or the sentence alone before the tool is named.
std::string ProgramSentence(const std::string& sentence);
// That sentence on the error output.
void SayError(const std::string& sentence);

// How a run ended once what it wrote on the standard output is written out: its failure said first
// ("cannot write `what` to the standard output: ...") but for a reader that went away, then
// `sentence` when there is one. A run that failed keeps `code`; one that did what was asked ends with
// kExitBadInput when its output could not be written, and quietly with kExitOutputClosed when its
// reader went away.
int FinishOutput(int code, const std::string& sentence, const char* what);

// The sentence for the standard library's own failure that reaches a program's Main (a thread or a
// lock the system refused, std::system_error), which no room of the tools throws: it ends the run as
// a lack of memory does, with kExitBadInput.
std::string SystemRefusal(const std::system_error& error);

enum class Leaving {
  // The run is over and every thread of it done: exit()'s handlers run, the one that writes out the
  // standard output (tools::PrepareStandardStreams, first in every tool's main) and a sanitizer's
  // leak check among them.
  Finished,
  // The plug-in's threads are stuck where a hang left them: the standard output is written out, and
  // nothing else runs, which could wait for them.
  Stuck,
  // From a crash's report or an interrupt's end: nothing that locks or allocates, which a crashed
  // thread may have left half done; natively only what a signal handler may call.
  AtOnce,
};

// Ends the process with `code`. With Leaving::AtOnce and a `signal` (natively: SIGINT, SIGTERM,
// SIGHUP), the process ends by that signal itself, as a program that does not catch it does: a shell
// sees 128 + its number (130 for Ctrl-C, kExitInterrupted), and a script running the tool stops there
// too; `code` if it outlives it. The Windows build has no signals and ends with `code`.
[[noreturn]] void EndProcess(int code, Leaving leaving = Leaving::Finished, int signal = 0);

}  // namespace tools
