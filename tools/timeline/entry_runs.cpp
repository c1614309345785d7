// Keeping runs as runs. A run begins when the last few lines have come three times as they were, each
// time a period later, and goes on while each line that comes is the one the run expects next, at its
// time; its lines are the first's with another time, so each is written again exactly as the trace
// wrote it.
#include "tools/timeline/entry_runs.h"

#include <cmath>
#include <cstdlib>

namespace tools {
namespace {

// The most lines that repeat together in one cycle: a poll, its command, and what else a key does.
constexpr std::size_t kCycleLines = 4;
// How many times a block of lines comes, each a period after the one before, to begin a cycle.
constexpr std::size_t kFirstRounds = 3;
// Times alike to within this: a simulated clock's times are exact; a machine's never repeat so.
constexpr double kSameMs = 1e-6;
constexpr int kStampWidth = 10;  // as the trace writes it: "[%10.1f ms] "

// Only the remote's polls and the commands handed to the host come in runs; the page draws every
// other line (a transmission, a host call) from its neighbours, so each is kept as it is.
bool CanRun(const Event& event) {
  return (event.request && event.meaning.remotePoll) || (event.source == "plugin" && event.command);
}

bool SameRest(const std::string& a, std::size_t aStamp, const std::string& b, std::size_t bStamp) {
  return a.size() - aStamp == b.size() - bStamp && a.compare(aStamp, std::string::npos, b, bStamp) == 0;
}

}  // namespace

std::optional<TraceStamp> ReadStamp(const std::string& line) {
  std::size_t at = 0;
  if (line.empty() || line[at++] != '[') return std::nullopt;
  while (at < line.size() && line[at] == ' ') ++at;
  const std::size_t digits = at;
  std::int64_t tenths = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - digits < 15) {
    tenths = tenths * 10 + (line[at++] - '0');
  }
  if (at == digits || line.compare(at, 1, ".") != 0 || at + 1 >= line.size()) return std::nullopt;
  const char tenth = line[at + 1];
  if (tenth < '0' || tenth > '9' || line.compare(at + 2, 5, " ms] ") != 0) return std::nullopt;
  return TraceStamp{tenths * 10 + (tenth - '0'), at + 7};
}

std::string Restamped(const std::string& line, std::int64_t tenths) {
  const std::optional<TraceStamp> stamp = ReadStamp(line);
  std::string time = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  if (time.size() < kStampWidth) time.insert(0, kStampWidth - time.size(), ' ');
  return "[" + time + " ms] " + line.substr(stamp ? stamp->length : 0);
}

std::string MemberLine(const TimelineEntry& entry, int n) {
  const std::optional<TraceStamp> stamp = ReadStamp(entry.line);
  if (n == 0 || !stamp) return entry.line;
  return Restamped(entry.line, stamp->tenths + n * std::llround(entry.everyMs * 10));
}

void EntryRuns::Add(const TracedEvent& traced) {
  std::optional<TraceStamp> stamp;
  if (CanRun(*traced.event)) stamp = ReadStamp(traced.line);
  if (open_ && stamp && Continues(traced, *stamp)) {
    const TimelineCycle& cycle = cycles_[open_->cycle];
    ++entries_[cycle.first + open_->next].times;
    open_->next = (open_->next + 1) % cycle.lines;
    return;
  }
  open_.reset();
  entries_.push_back({traced.ms, traced.lastMs, traced.repeats, *traced.event, traced.line});
  stamps_.push_back(stamp.value_or(TraceStamp{}));
  TryCycle();
}

// Whether `traced` is the next line of the open cycle: the run's line again, one period after the
// run's last, by the clock and by the stamp.
bool EntryRuns::Continues(const TracedEvent& traced, const TraceStamp& stamp) const {
  const std::size_t at = cycles_[open_->cycle].first + open_->next;
  const TimelineEntry& run = entries_[at];
  const TraceStamp& first = stamps_[at];
  const int n = run.times;
  return traced.repeats == run.repeats && stamp.tenths == first.tenths + n * open_->every &&
         std::fabs(traced.ms - (run.ms + n * run.everyMs)) <= kSameMs &&
         std::fabs((traced.lastMs - traced.ms) - (run.lastMs - run.ms)) <= kSameMs &&
         SameRest(traced.line, stamp.length, run.line, first.length);
}

// Whether the last lines, since the last cycle, end with one block of lines three times, each a
// period after the one before (two alike lines are no sign of a period): then they begin a cycle,
// the first block its runs.
void EntryRuns::TryCycle() {
  const std::size_t count = entries_.size();
  const std::size_t since = cycles_.empty() ? 0 : cycles_.back().first + cycles_.back().lines;
  for (std::size_t lines = 1; lines <= kCycleLines && since + kFirstRounds * lines <= count; ++lines) {
    const std::size_t base = count - kFirstRounds * lines;
    std::int64_t every = 0;
    double everyMs = 0;
    bool repeats = true;
    for (std::size_t i = 0; i < (kFirstRounds - 1) * lines && repeats; ++i) {
      const TimelineEntry& a = entries_[base + i];
      const TimelineEntry& b = entries_[base + lines + i];
      const TraceStamp& sa = stamps_[base + i];
      const TraceStamp& sb = stamps_[base + lines + i];
      if (i == 0) {
        every = sb.tenths - sa.tenths;
        everyMs = b.ms - a.ms;
      }
      repeats = sa.length > 0 && sb.length > 0 && every > 0 && std::fabs(everyMs - every / 10.0) <= kSameMs &&
                sb.tenths - sa.tenths == every && std::fabs((b.ms - a.ms) - everyMs) <= kSameMs &&
                a.repeats == b.repeats && std::fabs((a.lastMs - a.ms) - (b.lastMs - b.ms)) <= kSameMs &&
                SameRest(a.line, sa.length, b.line, sb.length);
    }
    if (!repeats) continue;
    for (std::size_t i = 0; i < lines; ++i) {
      entries_[base + i].times = static_cast<int>(kFirstRounds);
      entries_[base + i].everyMs = everyMs;
    }
    entries_.resize(base + lines);
    stamps_.resize(base + lines);
    cycles_.push_back({base, lines});
    open_ = Open{cycles_.size() - 1, 0, every};
    return;
  }
}

}  // namespace tools
