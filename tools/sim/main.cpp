// bdaext-sim: plays the host application and the vendor's tuner around the plug-in, from a scenario
// file or a recording, and prints what the driver receives and what the host is told. Its options
// are declared in options.cpp, its exit codes in tools/command_line/exit_codes.h; every failure
// reaches Main() as a ToolError and leaves as one sentence on stderr with its code, and the process
// ends in tools::EndProcess (tools/command_line/process_end.h), a hang's too.
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "options.h"
#include "plugin.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/process_end.h"
#include "tools/command_line/tool_error.h"
#include "tools/crash_report/crash_report.h"
#include "tools/files/files.h"
#include "tools/files/interruption.h"
#include "tools/orders/order_text.h"
#include "tools/run/every_order.h"
#include "tools/run/run.h"
#include "tools/run/schedules.h"
#include "tools/scenario/scenario.h"
#include "tools/simulated_time/random_priority_policy.h"
#include "tools/simulated_time/simulation.h"
#include "tools/system_text/standard_output.h"
#include "tools/system_text/terminal_text.h"
#include "tools/timeline/timeline.h"
#include "tools/trace/trace.h"

namespace {

using tools::kExitBadInput;
using tools::kExitSuccess;
using tools::ToolError;

using tools::ProgramSentence;
using tools::SayError;

constexpr const char* kPage = "the timeline";
constexpr const char* kTrace = "the trace";

// What an interrupt says from now on: the scenario's run was interrupted, and what it left unwritten.
void SayOnInterrupt(const std::string& path, const std::string& unwritten = "") {
  tools::SetInterruptSentence(ProgramSentence(path + ": interrupted" + unwritten));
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

// A hang in simulated time ends the process where it stands, with the page of the run up to the hang
// (marked so) when one is drawn, and the hang's sentence: the plug-in's threads are stuck where the
// sentence says, so nothing may wait for them.
simtime::Scheduler::HangHandler EndOnHang(tools::Trace& trace, tools::Timeline& timeline, const std::string& path,
                                          const std::string& timelinePath) {
  return [&trace, &timeline, path, timelinePath](const std::string& sentence) {
    if (!timelinePath.empty()) {
      trace.Observe(nullptr);
      timeline.SetIncomplete(sentence);
      try {
        tools::WriteOutputFile(timelinePath, timeline.Html(), kPage);
      } catch (const ToolError& error) {
        SayError(error.what());
      }
    }
    tools::EndProcess(tools::FinishOutput(tools::kExitHangs, path + ": " + sentence, kTrace), tools::Leaving::Stuck);
  };
}

// What a run that failed says: a run that could not start by its own sentence, any other with the
// scenario's path before it; --check's difference also as the trace's last line and on the page.
std::optional<std::string> Failure(const run::RunResult& result, const std::string& path, tools::Trace& trace,
                                   tools::Timeline& timeline) {
  if (!result.failure) return std::nullopt;
  const std::string failure = result.code() == kExitBadInput ? result.sentence() : path + ": " + result.sentence();
  if (result.code() == tools::kExitDiffers) {
    timeline.SetDifference({result.differenceMs, ProgramSentence(failure)});
    trace.Line("check: " + failure,
               {{"event", "check"}, {"agrees", false}, {"difference", result.sentence()}, {"ms", result.differenceMs}});
  }
  return failure;
}

// The one run of the command line, traced on the standard output and drawn on its page if one is
// asked for; the run's code, or the ToolError of a run that failed.
int RunTraced(const sim::Options& options, const scenario::Scenario& scenario, run::RunRequest request) {
  const std::string& path = options.scenario;
  const std::string& timelinePath = options.timeline;
  tools::Trace trace(stdout, options.json ? tools::Trace::Format::Json : tools::Trace::Format::Text);
  tools::Timeline timeline;
  timeline.SetTitle(scenario.description.empty() ? path : scenario.description);
  // The page is written whole at the end or not at all: a crash or an interrupt writes none, and
  // leaves the file of an earlier run at that name as it was.
  const bool drawing = !timelinePath.empty();
  const std::string unwritten = drawing ? "; no timeline page was written" + tools::KeptNote(timelinePath) : "";
  SayOnInterrupt(path, unwritten);
  std::unique_ptr<simtime::RandomPriorityPolicy> seeded;
  if (options.seed) {
    seeded = std::make_unique<simtime::RandomPriorityPolicy>(*options.seed, run::DefaultOrderPoints(request));
  }
  std::unique_ptr<orders::OrderReplay> replay;
  if (options.order) replay = std::make_unique<orders::OrderReplay>(orders::ParseOrder(*options.order));
  if (!options.realTime) {
    request.policy = seeded   ? static_cast<simtime::SchedulePolicy*>(seeded.get())
                     : replay ? static_cast<simtime::SchedulePolicy*>(replay.get())
                              : &simtime::DefaultPolicy();
    request.onHang = EndOnHang(trace, timeline, path, timelinePath);
  }
  if (replay) {
    // A run that hangs before it has taken the order's every choice is not that order's run.
    request.onHang = [hang = request.onHang, order = replay.get()](const std::string& sentence) {
      try {
        order->CheckFitted();
      } catch (const ToolError& error) {
        tools::EndProcess(tools::FinishOutput(error.code(), error.what(), kTrace), tools::Leaving::Stuck);
      }
      hang(sentence);
    };
  }
  if (!options.json && !scenario.description.empty()) tools::WriteLine(stdout, "# " + scenario.description);
  if (drawing) trace.Observe(&timeline);
  const std::string seedNote = options.seed    ? " (seed " + std::to_string(*options.seed) + ")"
                               : options.order ? " (order " + *options.order + ")"
                                               : std::string();
  crash_report::Set(ProgramSentence(path + ": the plug-in crashed" + seedNote), unwritten);
  const run::RunResult result = run::RunOnce(request, trace);
  crash_report::Set("");
  trace.Observe(nullptr);
  // An order that did not fit is refused before its run is taken for the order's: no page is drawn.
  if (replay) replay->CheckFitted();
  const std::optional<std::string> failure = Failure(result, path, trace, timeline);
  // The page is written however the run ends; one that cannot be written after all is the command
  // line's fault, as when it was tried.
  if (drawing) {
    tools::WriteOutputFile(timelinePath, timeline.Html(), kPage);
    SayOnInterrupt(path);
  }
  if (failure) throw ToolError(result.code(), *failure);
  return result.code();
}

int Run(const sim::Options& options) {
  const std::string& path = options.scenario;
  CheckOutputs(options);
  SayOnInterrupt(path);
  const scenario::Scenario scenario = scenario::LoadScenario(path);
  if (options.check && !scenario.recording) {
    throw ToolError(kExitBadInput, path + ": --check needs a recording (a scenario with a \"version\")");
  }
  const plugin_loader::PluginExports plugin = sim::LoadPlugin(options.dll);
  run::RunRequest request;
  request.scenario = &scenario;
  request.plugin = &plugin;
  request.path = path;
  request.check = options.check;
  const tools::Trace::Format format = options.json ? tools::Trace::Format::Json : tools::Trace::Format::Text;
  if (options.schedules) {
    return run::RunSchedules(request, options.seed.value_or(sim::kFirstSeed), *options.schedules, format);
  }
  if (options.everyOrder) {
    run::EveryOrder every;
    every.preemptions = static_cast<int>(options.preemptions);
    every.mostRuns = options.mostOrders;
    return run::RunEveryOrder(request, every, format);
  }
  return RunTraced(options, scenario, request);
}

// The program's run from its arguments to its code.
int Main(int argc, char** argv) {
  tools::PrepareStandardStreams();
  tools::NameProgram(sim::kProgramName);
  // Before the simulation starts any thread.
  tools::EndOnInterrupt(ProgramSentence("interrupted"));
  try {
    sim::Options options;
    try {
      options = sim::ParseOptions(tools::ProgramArguments(argc, argv));
    } catch (const ToolError& error) {
      SayError(error.what());
      tools::WriteText(stderr, sim::UsageText());
      return error.code();
    }
    if (options.help) {
      tools::WriteText(stdout, sim::UsageText());
      return tools::FinishOutput(kExitSuccess, "", "the help");
    }
    if (options.version) {
      tools::WriteLine(stdout, std::string(sim::kProgramName) + " " + tools::ToolsVersion());
      return tools::FinishOutput(kExitSuccess, "", "the version");
    }
    return tools::FinishOutput(Run(options), "", kTrace);
  } catch (const ToolError& error) {
    return tools::FinishOutput(error.code(), error.what(), kTrace);
  } catch (const std::bad_alloc&) {
    return tools::FinishOutput(kExitBadInput, "not enough memory to run this scenario", kTrace);
  } catch (const std::system_error& error) {
    // The standard library's own failure (a thread or a lock the system refused) becomes the run's
    // end here, as a lack of memory does: no room of the tools throws it.
    return tools::FinishOutput(kExitBadInput, tools::SystemRefusal(error), kTrace);
  }
}

}  // namespace

int main(int argc, char** argv) { tools::EndProcess(Main(argc, argv)); }
