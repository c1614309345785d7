// The trace's lines as the timeline page keeps them: a line of the remote's polls or of a command
// handed to the host that comes again and again, alike but for its time and at one period (a key
// held all day, the command it repeats), is kept once as a run: its first line, the period and how
// many there are. Lines that repeat together (each held poll and the command it hands over) make a
// cycle, one run per line, so that the page's trace shows them in the order they came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/trace/trace.h"

namespace tools {

// A line of the text trace with what the page draws from it: one line, or with `times` above one a
// run of that many, the n-th `n * everyMs` after the first and its line the first's with that time.
struct TimelineEntry {
  double ms = 0;
  double lastMs = 0;
  int repeats = 1;
  Event event;
  std::string line;
  double everyMs = 0;
  int times = 1;
};

// Runs that repeat together: entries [first, first + lines), one line of each in turn.
struct TimelineCycle {
  std::size_t first = 0;
  std::size_t lines = 0;
};

// The time a trace line starts with ("[    1234.5 ms] "), in tenths of a ms, and the stamp's length.
struct TraceStamp {
  std::int64_t tenths = 0;
  std::size_t length = 0;
};
std::optional<TraceStamp> ReadStamp(const std::string& line);
// `line` with its stamp's time replaced by `tenths`, written as the trace writes it.
std::string Restamped(const std::string& line, std::int64_t tenths);
// The line of the n-th of the run `entry` (the 0th is its own).
std::string MemberLine(const TimelineEntry& entry, int n);

class EntryRuns {
 public:
  void Add(const TracedEvent& traced);
  const std::vector<TimelineEntry>& entries() const { return entries_; }
  const std::vector<TimelineCycle>& cycles() const { return cycles_; }

 private:
  struct Open {
    std::size_t cycle;       // in cycles_
    std::size_t next = 0;    // the line of the cycle that comes next
    std::int64_t every = 0;  // the period in tenths of a ms, as the stamps count it
  };
  bool Continues(const TracedEvent& traced, const TraceStamp& stamp) const;
  void TryCycle();

  std::vector<TimelineEntry> entries_;
  std::vector<TimelineCycle> cycles_;
  std::vector<TraceStamp> stamps_;  // of each entry that could begin a run, else a stamp of length 0
  std::optional<Open> open_;
};

}  // namespace tools
