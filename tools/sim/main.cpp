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
#include "plugin.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/exit_codes.h"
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
  if (code != kExitSuccess || !failure) return code;
  return failure->closed ? tools::kExitOutputClosed : kExitBadInput;
}

// The scenario, or the ToolError naming the file, the field and the reason.
scenario::Scenario Load(const std::string& path) {
  try {
    return scenario::LoadScenario(path);
  } catch (const scenario::ScenarioError& error) {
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

// A hang in simulated time ends the program where it stands, with the page of the run up to the hang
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
        Say(error.what());
      }
    }
    SayOutputFailure("the trace");
    Say(path + ": " + sentence);
    std::_Exit(tools::kExitHangs);
  };
}

// What a run that failed says: a run that could not start by its own sentence, any other with the
// scenario's path before it; --check's difference also as the trace's last line and on the page.
std::optional<std::string> Failure(const run::RunResult& result, const std::string& path, tools::Trace& trace,
                                   tools::Timeline& timeline) {
  if (result.code == kExitSuccess) return std::nullopt;
  const std::string failure = result.code == kExitBadInput ? result.failure : path + ": " + result.failure;
  if (result.code == tools::kExitDiffers) {
    timeline.SetDifference({result.differenceMs, kProgram + failure});
    trace.Line("check: " + failure,
               {{"event", "check"}, {"agrees", false}, {"difference", result.failure}, {"ms", result.differenceMs}});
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
  tools::SetInterruptSentence(kProgram + path + ": interrupted" + unwritten);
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
        SayOutputFailure("the trace");
        Say(error.what());
        std::_Exit(error.code());
      }
      hang(sentence);
    };
  }
  if (!options.json && !scenario.description.empty()) tools::WriteLine(stdout, "# " + scenario.description);
  if (drawing) trace.Observe(&timeline);
  const std::string seedNote = options.seed    ? " (seed " + std::to_string(*options.seed) + ")"
                               : options.order ? " (order " + *options.order + ")"
                                               : std::string();
  crash_report::Set(kProgram + path + ": the plug-in crashed" + seedNote, unwritten);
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
    tools::SetInterruptSentence(kProgram + path + ": interrupted");
  }
  if (failure) throw ToolError(result.code, *failure);
  return result.code;
}

int Run(const sim::Options& options) {
  const std::string& path = options.scenario;
  CheckOutputs(options);
  tools::SetInterruptSentence(kProgram + path + ": interrupted");
  const scenario::Scenario scenario = Load(path);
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
      return End(kExitSuccess, "", "the help");
    }
    if (options.version) {
      tools::WriteLine(stdout, std::string("bdaext-sim ") + tools::ToolsVersion());
      return End(kExitSuccess, "", "the version");
    }
    return End(Run(options));
  } catch (const ToolError& error) {
    return End(error.code(), error.what());
  } catch (const std::bad_alloc&) {
    return End(kExitBadInput, "not enough memory to run this scenario");
  }
}
