// The tool's name in its sentences, and the ends common to both builds.
#include "tools/command_line/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tools/command_line/exit_codes.h"
#include "tools/system_text/standard_output.h"
#include "tools/system_text/terminal_text.h"

namespace tools {
namespace {

// Set once, before any thread: read from every thread after.
std::string& Name() {
  static std::string* const name = new std::string;
  return *name;
}

}  // namespace

[[noreturn]] void EndProcessAtOnce(int code, int signal);  // process_end_posix.cpp, process_end_win32.cpp

void NameProgram(const char* name) { Name() = name; }

const std::string& ProgramName() { return Name(); }

std::string ProgramSentence(const std::string& sentence) {
  return Name().empty() ? sentence : Name() + ": " + sentence;
}

void SayError(const std::string& sentence) { WriteLine(stderr, ProgramSentence(sentence)); }

int FinishOutput(int code, const std::string& sentence, const char* what) {
  const std::optional<OutputFailure> failure = FlushStandardOutput();
  if (failure && !failure->closed) {
    SayError(std::string("cannot write ") + what + " to the standard output: " + failure->reason);
  }
  if (!sentence.empty()) SayError(sentence);
  if (code != kExitSuccess || !failure) return code;
  return failure->closed ? kExitOutputClosed : kExitBadInput;
}

std::string SystemRefusal(const std::system_error& error) {
  return std::string("the system refused the run a thread or a lock: ") + error.what();
}

void EndProcess(int code, Leaving leaving, int signal) {
  if (leaving == Leaving::AtOnce) EndProcessAtOnce(code, signal);
  // Finished: exit() runs the handler PrepareStandardStreams gave it, which writes the standard
  // output out; Stuck: nothing runs after this.
  if (leaving == Leaving::Stuck) {
    FlushStandardOutput();
    std::_Exit(code);
  }
  std::exit(code);
}

}  // namespace tools
