// The runs the timeline page keeps of the trace's lines: a held key's polls and its repeated
// commands as runs, each line of them written again as the trace wrote it, and a run ending where its
// lines stop coming alike at its period.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/property_sets.h"
#include "tests/tools/timeline_events.h"
#include "tools/host_calls/host_events.h"
#include "tools/timeline/entry_runs.h"

namespace {

using timeline_events::DiSEqCSet;
using timeline_events::RemotePoll;
using tools::Event;
using tools::TimelineEntry;

// Lines of a session through the trace, each of `polls` the events `everyMs` after the one before
// (the i-th's time later by `lateMs[i]` where given): what the trace printed and the runs the page
// keeps of it.
struct Session {
  std::vector<std::string> printed;
  tools::EntryRuns runs;
};
class RunsOf : public tools::TraceObserver {
 public:
  explicit RunsOf(tools::EntryRuns& runs) : runs_(runs) {}
  void Traced(const tools::TracedEvent& traced) override { runs_.Add(traced); }
  void Remark(const std::string&, const nlohmann::json&) override {}

 private:
  tools::EntryRuns& runs_;
};
void Play(Session& session, const std::vector<std::vector<Event>>& polls, double everyMs,
          const std::vector<double>& lateMs = {}) {
  double now = 0;
  tools::Trace trace([&](const std::string& line) { session.printed.push_back(line); }, tools::Trace::Format::Text);
  trace.SetClock([&] { return now; });
  RunsOf runs(session.runs);
  trace.Observe(&runs);
  for (std::size_t i = 0; i < polls.size(); ++i) {
    now = everyMs * static_cast<double>(i + 1) + (i < lateMs.size() ? lateMs[i] : 0);
    for (const Event& event : polls[i]) trace.Emit(event);
  }
  trace.Summary(tools::Road::PinA);
  trace.Observe(nullptr);
}

// The lines the runs stand for, each of a run's with its own time, in the order they came: a cycle's
// runs a line of each in turn.
std::vector<std::string> Expanded(const tools::EntryRuns& runs) {
  std::vector<std::string> lines;
  const std::vector<TimelineEntry>& entries = runs.entries();
  auto cycle = runs.cycles().begin();
  for (std::size_t i = 0; i < entries.size();) {
    const std::size_t count = cycle != runs.cycles().end() && cycle->first == i ? (cycle++)->lines : 1;
    for (int n = 0; n < entries[i].times; ++n) {
      for (std::size_t j = i; j < i + count; ++j) {
        if (n < entries[j].times) lines.push_back(tools::MemberLine(entries[j], n));
      }
    }
    i += count;
  }
  return lines;
}

TEST(TimelineObserver, KeepsAHeldKeysPollsAndCommandsAsRuns) {
  // A key pressed, then held for 200 polls, its command handed over at each from the sixth on.
  std::vector<std::vector<Event>> polls = {{RemotePoll(0x09), tools::CommandEvent("VOL+")}};
  for (int i = 0; i < 200; ++i) {
    polls.push_back({RemotePoll(bdaext::kTunerExtKeyHeld)});
    if (i >= 5) polls.back().push_back(tools::CommandEvent("VOL+"));
  }
  polls.push_back({RemotePoll(bdaext::kTunerExtNoKey)});
  Session session;
  Play(session, polls, 100);
  // Every line as printed, each of a run's with its time: only the summary's are not the trace's events.
  const auto summary = std::find(session.printed.begin(), session.printed.end(), "== summary ==");
  EXPECT_EQ(std::vector<std::string>(session.printed.begin(), summary), Expanded(session.runs));
  // The key and its command; the held polls before the command repeats, one run; then the held polls
  // and their commands, a run of each; the idle poll.
  const std::vector<TimelineEntry>& entries = session.runs.entries();
  ASSERT_EQ(6u, entries.size());
  const std::vector<int> times = {1, 1, 6, 195, 194, 1};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(times[i], entries[i].times) << i;
    EXPECT_EQ(times[i] > 1 ? 100 : 0, entries[i].everyMs) << i;
  }
  EXPECT_EQ(200, entries[2].ms);
  EXPECT_EQ(700, entries[3].ms);  // the first command repeated
  EXPECT_NE(std::string::npos, entries[3].line.find("OnCommand \"VOL+\""));
  EXPECT_EQ(800, entries[4].ms);
  // The two runs repeat together, the command first: one cycle, its first lines in the order they came.
  ASSERT_EQ(2u, session.runs.cycles().size());
  EXPECT_EQ(3u, session.runs.cycles()[1].first);
  EXPECT_EQ(2u, session.runs.cycles()[1].lines);
}

TEST(TimelineObserver, ARunEndsWhereItsLinesStopRepeating) {
  const Event held = RemotePoll(bdaext::kTunerExtKeyHeld);
  struct Case {
    const char* what;
    std::vector<std::vector<Event>> polls;
    std::vector<double> lateMs;
    std::vector<int> times;  // of each entry kept
  };
  const std::vector<std::vector<Event>> five = {{held}, {held}, {held}, {held}, {held}};
  const std::vector<Case> cases = {
      {"alike throughout", five, {}, {5}},
      // Two alike are no run: they show no period.
      {"another code", {{held}, {held}, {held}, {RemotePoll(0x0A)}, {held}, {held}}, {}, {3, 1, 1, 1}},
      {"a transmission between", {{held}, {held}, {held, DiSEqCSet(0xE0)}, {held}, {held}, {held}}, {}, {3, 1, 3}},
      // Only the remote's polls and the commands come in runs: the page draws a transmission from its
      // neighbours, so each is kept, however alike.
      {"transmissions alike",
       {{DiSEqCSet(0xE0)}, {DiSEqCSet(0xE0)}, {DiSEqCSet(0xE0)}, {DiSEqCSet(0xE0)}},
       {},
       {1, 1, 1, 1}},
      // From a late one on, the polls come at the period again.
      {"late from the third on", five, {0, 0, 0.5, 0.5, 0.5}, {1, 1, 3}},
      // A machine's clock: never two periods alike.
      {"a machine's clock", five, {0, 0.3, 0.1, 0.7, 0.2}, {1, 1, 1, 1, 1}},
      // A period of 100 ms whose times fall between tenths, the first written 100.0 (100.05 is a hair
      // below it as a double), the others rounded up: the first is no run's.
      {"times between tenths", five, {0.05, 0.05, 0.05, 0.05, 0.05}, {1, 4}},
  };
  for (const Case& c : cases) {
    Session session;
    Play(session, c.polls, 100, c.lateMs);
    std::vector<int> times;
    for (const TimelineEntry& entry : session.runs.entries()) times.push_back(entry.times);
    EXPECT_EQ(c.times, times) << c.what;
    const std::vector<std::string> expanded = Expanded(session.runs);
    EXPECT_EQ(std::vector<std::string>(session.printed.begin(), session.printed.begin() + expanded.size()), expanded)
        << c.what;
  }
}

}  // namespace
