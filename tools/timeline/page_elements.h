// What the timeline page draws, from the trace's events: each element with its kind, its trace line,
// where it lies in time and its label, and the facts the page's head states (the instance's life, the
// road, the verdicts, how long the driver held its DiSEqC requests).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/timeline/timeline.h"

namespace tools {

// A DiSEqC transmission on the wire: the quiet the bus keeps before it, and each byte with its
// parity bit (nine bits of 1.5 ms).
inline constexpr double kBusQuietMs = 15.0;
inline constexpr double kBusByteMs = 13.5;

struct PageElement {
  std::string kind;  // host-call, transmission, poll, idle-polls, key, command, difference
  std::string trace;
  double ms = 0;
  double durationMs = 0;
  std::string label;
  std::string note;                  // a second line beneath the label: a gap measured, a mark explained
  std::vector<std::string> classes;  // marks: repeat, failed, early, short, held, refused
  std::optional<double> heldMs;      // a transmission: how long the driver held its request
  std::optional<double> gapFromMs;   // a transmission: when the request before it returned
  int count = 1;                     // idle polls: how many the band stands for
  // A run of polls or of commands: the element again every `everyMs`, `times` in all (its trace
  // line the first's).
  int times = 1;
  double everyMs = 0;
};

struct PageFacts {
  std::optional<double> createdMs;    // the instance came back (creation's call)
  std::optional<double> destroyedMs;  // its destruction returned
  bool refused = false;               // creation returned null
  std::string holding;                // how long the driver held its DiSEqC requests, in words
  std::vector<std::string> roads;     // the summary's lines of the road detected
  std::vector<std::string> verdicts;  // the lines of the probe's verdict and the check's
};

struct PageContent {
  std::vector<PageElement> elements;  // in the order of their times
  PageFacts facts;
};

PageContent BuildPage(const std::vector<TimelineEntry>& entries, const std::vector<TimelineRemark>& remarks,
                      const std::optional<TimelineDifference>& difference);

}  // namespace tools
