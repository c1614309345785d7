// The loop of --schedules: the default order's length first, then one seeded order per run, each
// run's order hashed to count the distinct ones. A crash cannot be caught inside the process, so the
// platform's crash report is told before each run which seed is running.
#include "tools/run/schedules.h"

#include <set>

#include "tools/command_line/process_end.h"
#include "tools/command_line/tool_error.h"
#include "tools/crash_report/crash_report.h"
#include "tools/run/quiet_run.h"
#include "tools/simulated_time/order_record.h"
#include "tools/simulated_time/random_priority_policy.h"

namespace run {
namespace {

}  // namespace

// Runs once under `policy` with the trace going nowhere; a hang or a crash ends the process with
// `label` leading its sentence (a hang: the plug-in's threads are stuck, nothing may wait for them).
RunResult RunQuietly(const RunRequest& base, simtime::SchedulePolicy& policy, const std::string& label,
                     const std::string& replay) {
  tools::Trace quiet(tools::Trace::LineSink{}, tools::Trace::Format::Text);
  return RunQuietly(base, policy, label, replay, quiet);
}

RunResult RunQuietly(const RunRequest& base, simtime::SchedulePolicy& policy, const std::string& label,
                     const std::string& replay, tools::Trace& trace) {
  RunRequest request = base;
  request.policy = &policy;
  request.onHang = [label, replay](const std::string& sentence) {
    tools::SayError(label + sentence + replay);
    tools::EndProcess(tools::kExitHangs, tools::Leaving::Stuck);
  };
  crash_report::Set(tools::ProgramSentence(label + "the plug-in crashed"), replay);
  return RunOnce(request, trace);
}

std::uint64_t DefaultOrderPoints(const RunRequest& request) {
  simtime::RunUntilBlockedPolicy order;
  simtime::OrderRecord record(order);
  const std::string label = request.path + ": in the default order ";
  const RunResult result = RunQuietly(request, record, label, "");
  if (result.failure) {
    throw tools::ToolError(result.code(), label + (result.sentence().empty() ? "the run fails" : result.sentence()));
  }
  return record.points();
}

int RunSchedules(const RunRequest& request, std::uint64_t firstSeed, std::uint64_t runs, tools::Trace::Format format) {
  const std::uint64_t points = DefaultOrderPoints(request);
  std::set<std::uint64_t> orders;
  for (std::uint64_t i = 0; i < runs; ++i) {
    const std::uint64_t seed = firstSeed + i;
    simtime::RandomPriorityPolicy order(seed, points);
    simtime::OrderRecord record(order);
    const std::string label = request.path + ": seed " + std::to_string(seed) + " (run " + std::to_string(i + 1) +
                              " of " + std::to_string(runs) + ") fails: ";
    const std::string replay = "; replay it with --seed " + std::to_string(seed);
    const RunResult result = RunQuietly(request, record, label, replay);
    if (result.failure) throw tools::ToolError(result.code(), label + result.sentence() + replay);
    orders.insert(record.hash());
  }
  tools::Trace out(stdout, format);
  const std::uint64_t lastSeed = firstSeed + runs - 1;
  out.Line("schedules: " + request.path + ": " + std::to_string(runs) + (runs == 1 ? " run, " : " runs, ") +
               std::to_string(orders.size()) +
               (orders.size() == 1 ? " distinct order, seeds " : " distinct orders, seeds ") +
               std::to_string(firstSeed) + ".." + std::to_string(lastSeed),
           {{"event", "schedules"},
            {"runs", runs},
            {"orders", orders.size()},
            {"firstSeed", firstSeed},
            {"lastSeed", lastSeed}});
  return tools::kExitSuccess;
}

}  // namespace run
