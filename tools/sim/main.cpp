// bdaext-sim: plays the host application and the vendor's tuner around the plug-in, from a scenario
// file or a recording, and prints what the driver receives and what the host is told. Its options
// are declared in options.cpp, its exit codes in tools/command_line/exit_codes.h; every failure
// reaches main() as a ToolError and leaves as one sentence on stderr with its code.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "platform_access.h"
#include "run.h"
#include "schedules.h"
#include "simulation.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/tool_error.h"
#include "tools/crash_report/crash_report.h"
#include "tools/files/files.h"
#include "tools/files/interruption.h"
#include "tools/scenario/scenario.h"
#include "tools/simulated_time/random_priority_policy.h"
#include "tools/system_text/standard_output.h"
#include "tools/system_text/terminal_text.h"
#include "tools/timeline/timeline.h"
#include "tools/trace/trace.h"

namespace {

using sim::kExitBadInput;
using sim::kExitRan;
using tools::ToolError;

constexpr const char* kProgram = "bdaext-sim: ";
constexpr const char* kPage = "the timeline";

void Say(const std::string& sentence) { tools::WriteLine(stderr, kProgram + sentence); }

// Writes out the standard output and says its failure, if it failed other than by its reader going
// away; the failure.
std::optional<tools::OutputFailure> SayOutputFailure(const char* what) {
  std::optional<tools::OutputFailure> failure = tools::FlushStandardOutput();
  if (failure && !failure->closed)
    Say(std::string("cannot write ") + what + " to the standard output: " + failure->reason);
  return failure;
}

// How a run ends once it has written what it was asked to: the standard output's failure said first,
// then the run's own sentence, if it has one. A run that failed keeps its code; one that did what was
// asked ends with 2 if its output could not be written, and quietly with kExitOutputClosed if its
// reader went away.
int End(int code, const std::string& sentence = "", const char* what = "the trace") {
  const std::optional<tools::OutputFailure> failure = SayOutputFailure(what);
  if (!sentence.empty()) Say(sentence);
  if (code != kExitRan || !failure) return code;
  return failure->closed ? tools::kExitOutputClosed : kExitBadInput;
}

// The scenario, or the ToolError naming the file, the field and the reason.
sim::Scenario Load(const std::string& path) {
  try {
    return sim::LoadScenario(path);
  } catch (const sim::ScenarioError& error) {
    throw ToolError(kExitBadInput, path + ": " + (error.field().empty() ? "" : error.field() + ": ") + error.what());
  }
}

// An output the run would write over one of its inputs is refused before anything is read or run.
void CheckOutputs(const sim::Options& options) {
  if (options.timeline.empty()) return;
  for (const std::string* input : {&options.scenario, &options.dll}) {
    if (!input->empty() && tools::SameFile(options.timeline, *input)) {
      throw ToolError(kExitBadInput, "--timeline " + options.timeline + " is the file " + *input +
                                         " the run reads: give the page another name");
    }
  }
  tools::CheckOutputFile(options.timeline, kPage);
}

int Run(const sim::Options& options) {
  const std::string& path = options.scenario;
  const bool json = options.json;
  const std::optional<std::uint64_t>& seed = options.seed;
  const std::string& timelinePath = options.timeline;
  CheckOutputs(options);
  tools::SetInterruptSentence(kProgram + path + ": interrupted");

  const sim::Scenario scenario = Load(path);
  if (options.check && !scenario.recording) {
    throw ToolError(kExitBadInput, path + ": --check needs a recording (a scenario with a \"version\")");
  }
  std::string reason;
  const std::optional<sim::PluginExports> plugin = sim::LoadPlugin(options.dll, reason);
  if (!plugin) throw ToolError(kExitBadInput, reason);

  const tools::Trace::Format format = json ? tools::Trace::Format::Json : tools::Trace::Format::Text;
  sim::RunRequest request;
  request.scenario = &scenario;
  request.plugin = &*plugin;
  request.path = path;
  request.check = options.check;
  if (options.schedules) {
    return sim::RunSchedules(request, seed.value_or(sim::kFirstSeed), *options.schedules, format);
  }

  tools::Trace trace(stdout, format);
  tools::Timeline timeline;
  timeline.SetTitle(scenario.description.empty() ? path : scenario.description);
  // The page is written whole at the end or not at all: a crash or an interrupt writes none, and
  // leaves the file of an earlier run at that name as it was.
  const bool drawing = !timelinePath.empty();
  const std::string unwritten = drawing ? "; no timeline page was written" + tools::KeptNote(timelinePath) : "";
  tools::SetInterruptSentence(kProgram + path + ": interrupted" + unwritten);
  std::unique_ptr<simtime::RandomPriorityPolicy> seeded;
  if (seed) seeded = std::make_unique<simtime::RandomPriorityPolicy>(*seed, sim::DefaultOrderPoints(request));
  if (!options.realTime) {
    request.policy = seeded ? static_cast<simtime::SchedulePolicy*>(seeded.get()) : &sim::DefaultPolicy();
    request.onHang = [&](const std::string& sentence) {
      // The page of the run up to the hang, marked so; the threads stay where they are.
      if (drawing) {
        trace.Observe(nullptr);
        timeline.SetIncomplete(sentence);
        try {
          tools::WriteOutputFile(timelinePath, timeline.Html(), kPage);
        } catch (const ToolError& error) {
          Say(error.what());
        }
      }
      SayOutputFailure("the trace");
      Say(path + ": " + sentence);
      // The plug-in's threads are stuck where the sentence says: nothing may wait for them.
      std::_Exit(sim::kExitHangs);
    };
  }
  if (!json && !scenario.description.empty()) tools::WriteLine(stdout, "# " + scenario.description);
  if (drawing) trace.Observe(&timeline);
  crash_report::Set(
      kProgram + path + ": the plug-in crashed" + (seed ? " (seed " + std::to_string(*seed) + ")" : std::string()),
      unwritten);
  const sim::RunResult result = sim::RunOnce(request, trace);
  crash_report::Set("");
  trace.Observe(nullptr);
  std::optional<std::string> failure;
  if (result.code != kExitRan) {
    failure = result.code == kExitBadInput ? result.failure : path + ": " + result.failure;
    if (result.code == sim::kExitDiffers) {
      timeline.SetDifference({result.differenceMs, kProgram + *failure});
      trace.Line("check: " + *failure,
                 {{"event", "check"}, {"agrees", false}, {"difference", result.failure}, {"ms", result.differenceMs}});
    }
  }
  // The page is written however the run ends; one that cannot be written after all is the command
  // line's fault, as when it was tried.
  if (drawing) {
    tools::WriteOutputFile(timelinePath, timeline.Html(), kPage);
    tools::SetInterruptSentence(kProgram + path + ": interrupted");
  }
  if (failure) throw ToolError(result.code, *failure);
  return result.code;
}

}  // namespace

int main(int argc, char** argv) {
  tools::PrepareStandardStreams();
  // Before the simulation starts any thread.
  tools::EndOnInterrupt(kProgram + std::string("interrupted"));
  try {
    sim::Options options;
    try {
      options = sim::ParseOptions(tools::ProgramArguments(argc, argv));
    } catch (const ToolError& error) {
      Say(error.what());
      tools::WriteText(stderr, sim::UsageText());
      return error.code();
    }
    if (options.help) {
      tools::WriteText(stdout, sim::UsageText());
      return End(kExitRan, "", "the help");
    }
    if (options.version) {
      tools::WriteLine(stdout, std::string("bdaext-sim ") + tools::ToolsVersion());
      return End(kExitRan, "", "the version");
    }
    return End(Run(options));
  } catch (const ToolError& error) {
    return End(error.code(), error.what());
  } catch (const std::bad_alloc&) {
    return End(kExitBadInput, "not enough memory to run this scenario");
  }
}
