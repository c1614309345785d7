// The loop of --schedules all: the explorer's next order, one run under it, its outcome told back,
// and at the end the one line of what was tried, or the sentence of why not everything was.
#include "tools/run/every_order.h"

#include <algorithm>
#include <map>
#include <thread>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/run/quiet_run.h"

namespace run {
namespace {

// Zero takes the plural: 0 gives "0 orders", 1 "1 order".
std::string Counted(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Preemptions(std::uint64_t count) { return Counted(count, "preemption", "preemptions"); }

// What the run under the explorer's current order is called in a sentence, and how to replay it.
struct Named {
  // Ends in "fails: ", so that the failure's own sentence can follow directly.
  std::string label;
  std::string replay;
};
// Needs an order already picked by NextRun. The words "the fewest of any failing order" hold
// because the explorer works through rounds of growing preemptions and RunEveryOrder stops at the
// first failure.
Named Name(const RunRequest& request, const orders::Explorer& explorer) {
  const std::string order = explorer.OrderText();
  return {request.path + ": the order " + order + " (" +
              Preemptions(static_cast<std::uint64_t>(explorer.preemptions())) +
              ", the fewest of any failing order) fails: ",
          "; replay it with --order " + order};
}

// Why the exploration ended without trying every order: the limit, or a run that did not replay its
// prefix.
[[noreturn]] void Unfinished(const RunRequest& request, const orders::Explorer& explorer, const EveryOrder& every) {
  // Handled first, because the counts below explain only a stop at the limit of runs.
  if (explorer.state() == orders::State::Nondeterministic) {
    throw tools::ToolError(tools::kExitBadInput,
                           request.path + ": " + explorer.nondeterminism() +
                               "; an exploration needs a run that does the same under the same order");
  }
  const orders::Figures figures = explorer.figures();
  const orders::Round& round = figures.round;
  std::string came = "after " + Counted(figures.runs, "run", "runs") +
                     ", the most --max-orders allows, before every order with at most " +
                     Preemptions(static_cast<std::uint64_t>(every.preemptions)) + " was tried: ";
  // The limit fell between two rounds: nothing of the next is begun, so the last finished round is
  // what can be vouched for. With rounds of at most 0 and 1 preemptions done, it reports the one
  // for 1 and says that those with 2 are not begun. Without a finished round there is no back() to
  // read, and the other branch reports the current round instead. Either may say "passes", since a
  // failing run has thrown before this is reached.
  if (figures.frontier == 0 && !explorer.rounds().empty()) {
    const orders::Round& done = explorer.rounds().back();
    came += "every order with at most " + Preemptions(static_cast<std::uint64_t>(done.preemptions)) + " passes (" +
            Counted(done.orders, "order", "orders") + ", " + std::to_string(done.pruned) +
            " pruned as equivalent); those with " + Preemptions(static_cast<std::uint64_t>(round.preemptions)) +
            " are not begun";
  } else {
    came += "with at most " + Preemptions(static_cast<std::uint64_t>(round.preemptions)) + ", " +
            Counted(round.orders, "order", "orders") + " passed (" + std::to_string(round.pruned) +
            " pruned as equivalent), the frontier at scheduling point " + std::to_string(figures.frontier) + " with " +
            Counted(figures.untried, "choice", "choices") + " on its path untried";
  }
  throw tools::ToolError(tools::kExitBadInput,
                         request.path + ": stopped " + came + "; nothing is said of the orders not tried");
}

// Runs one order; a failure is the program's error.
RunResult RunOrder(const RunRequest& request, orders::Explorer& explorer, tools::Trace* trace) {
  const Named named = Name(request, explorer);
  return trace != nullptr ? RunQuietly(request, explorer, named.label, named.replay, *trace)
                          : RunQuietly(request, explorer, named.label, named.replay);
}

// Leaves compareContinuations at its default; CheckPruning switches it on for itself.
orders::Bound BoundOf(const EveryOrder& every) {
  orders::Bound bound;
  bound.preemptions = every.preemptions;
  bound.mostRuns = every.mostRuns;
  bound.cacheEntries = every.cacheEntries;
  return bound;
}

}  // namespace

// Each turn is NextRun, one run, then RunEnded, so the explorer knows how an order went before it
// picks another. Returns only when every order within the budget has passed; all other ends throw.
int RunEveryOrder(const RunRequest& request, const EveryOrder& every, tools::Trace::Format format) {
  orders::Explorer explorer(BoundOf(every));
  while (explorer.NextRun()) {
    // Made before the run, since a hang or crash ends the program inside RunQuietly, which must
    // already hold the words that name the order.
    const Named named = Name(request, explorer);
    const RunResult result = RunQuietly(request, explorer, named.label, named.replay);
    explorer.RunEnded(result.code() == tools::kExitSuccess);
    if (result.code() != tools::kExitSuccess) {
      // Keeps the run's own exit code, so the program ends as a single run of that order would.
      throw tools::ToolError(result.code(), named.label + result.sentence() + named.replay);
    }
  }
  // Unfinished doesn't return, so the last round read below belongs to a completed exploration.
  if (explorer.state() != orders::State::Complete) Unfinished(request, explorer, every);
  // The last round has the widest budget, so its counts stand for the whole claim; "runs" comes
  // from the figures of the exploration instead.
  const orders::Round& round = explorer.rounds().back();
  tools::Trace out(stdout, format);
  out.Line("schedules: " + request.path + ": every order with at most " +
               Preemptions(static_cast<std::uint64_t>(every.preemptions)) + ": " +
               Counted(round.orders, "order", "orders") + " (" + std::to_string(round.pruned) +
               " pruned as equivalent), all pass",
           {{"event", "schedules"},
            {"schedules", "all"},
            {"preemptions", every.preemptions},
            {"orders", round.orders},
            {"pruned", round.pruned},
            {"runs", explorer.figures().runs}});
  return tools::kExitSuccess;
}

// Throws neither for a failing run nor for an exploration cut short: both are left in the result,
// where the caller must look at `state` and `failure` as well as `differ`.
SoundnessCheck CheckPruning(const RunRequest& request, const EveryOrder& every) {
  SoundnessCheck check;
  orders::Bound bound = BoundOf(every);
  bound.compareContinuations = true;
  orders::Explorer explorer(bound);
  while (explorer.NextRun()) {
    // Each thread's events in the order it made them: the threads' interleaving is what equivalent
    // orders may differ in, and the JSON trace folds nothing across threads.
    std::map<std::thread::id, std::string> threads;
    tools::Trace trace([&threads](const std::string& line) { threads[std::this_thread::get_id()] += line + "\n"; },
                       tools::Trace::Format::Json);
    const RunResult result = RunOrder(request, explorer, &trace);
    // Thread ids may change from run to run, and the map is ordered by them. Dropping the ids and
    // sorting the texts makes the outcome independent of that: "b" and "a" become "a", "b"
    // whichever id came first.
    std::vector<std::string> seen;
    for (auto& [thread, lines] : threads) seen.push_back(std::move(lines));
    std::sort(seen.begin(), seen.end());
    std::string outcome = std::to_string(result.code()) + "\n" + result.sentence() + "\n";
    // The "--" closes each thread's part, so events that move to another thread change the
    // outcome: threads "a" and "b" give a, --, b, --, but one thread doing both gives a, b, --.
    for (const std::string& lines : seen) outcome += lines + "--\n";
    // Outcomes are compared as hashes, not texts. Setting the low bit keeps the value from being
    // zero, at the price of that bit: hashes 6 and 7 both become 7.
    const orders::RunSummary summary =
        explorer.RunEnded(result.code() == tools::kExitSuccess, std::hash<std::string>{}(outcome) | 1);
    if (summary.duplicate) ++check.duplicates;
    if (summary.differs) check.differ.push_back(explorer.OrderText());
    // A later failure replaces an earlier one, so the last sentence is what remains.
    if (result.code() != tools::kExitSuccess) check.failure = result.sentence();
  }
  check.state = explorer.state();
  check.figures = explorer.figures();
  return check;
}

}  // namespace run
