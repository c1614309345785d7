// The simulator's trace: one line per event with its time since the start, written as it happens,
// as text (idle remote polls folded into one line with a count) or as JSON lines, and a summary.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace sim {

struct Event {
  std::string source;  // "host" (what the host does), "driver" (a request it receives), "plugin" (a callback)
  std::string text;    // the decoded line, without time and source
  nlohmann::json fields = nlohmann::json::object();  // the same, for --json
  // Driver requests only: the summary's kind, whether it failed, the road it came by.
  std::string requestKind;
  bool failed = false;
  std::optional<Road> road;
  bool remotePoll = false;             // a remote read (counted apart: how many there are depends on timing)
  bool idle = false;                   // a remote read that found no key
  std::optional<std::string> command;  // OnCommand's name
};

class Trace {
 public:
  enum class Format { Text, Json };
  Trace(std::FILE* out, Format format);

  void Start() { start_ = std::chrono::steady_clock::now(); }
  double NowMs() const;
  void Emit(Event event);

  // The road of the latest driver request so far, and how many requests there were.
  std::optional<Road> lastRoad() const;
  std::size_t requestCount() const;

  void Summary(const std::optional<Road>& detected);

 private:
  void Print(double ms, const Event& event, int repeats);
  void FlushFolded();

  std::FILE* out_;
  Format format_;
  std::chrono::steady_clock::time_point start_;
  mutable std::mutex mutex_;
  // The idle poll line being folded: its first time, the event and how many so far.
  std::optional<Event> folded_;
  double foldedMs_ = 0;
  int foldedCount_ = 0;

  struct KindCount {
    int requests = 0;
    int failed = 0;
  };
  std::map<std::string, KindCount> kinds_;
  int remotePolls_ = 0;
  int keyPolls_ = 0;
  std::size_t requests_ = 0;
  std::optional<Road> lastRoad_;
  std::vector<std::pair<std::string, int>> commands_;  // in order of first arrival
  int commandCount_ = 0;
};

}  // namespace sim
