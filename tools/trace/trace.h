// The tools' trace: one line per event with its time since the start, written as it happens, as
// text (idle remote polls folded into one line with a count) or as JSON lines, and a summary of the
// requests the driver received and the commands the host was given.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/trace/names.h"

namespace tools {

struct Event {
  // "host" (what the host does), "driver" (a request the driver receives), "plugin" (a callback),
  // "probe" (a remark of the tool about what it could not follow)
  std::string source;
  std::string text;                                  // the decoded line, without time and source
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
  // Receives each finished line, without its line end.
  using LineSink = std::function<void(const std::string& line)>;

  Trace(std::FILE* out, Format format);
  // A null `sink`: a trace that writes and counts nothing, for runs nobody reads (each of --schedules'
  // runs, the fuzzer's); whoever emits to it may skip building the event (silent()).
  Trace(LineSink sink, Format format);
  bool silent() const { return !sink_; }

  void Start() { start_ = std::chrono::steady_clock::now(); }
  // The time since the start in ms: by the machine's clock, or by `clock` once given (a simulation's,
  // which starts at 0).
  double NowMs() const;
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
  Format format() const { return format_; }
  void Emit(Event event);

  // A line of the tool's own between events (a heading, a verdict): `text` in the text trace,
  // `fields` as one JSON line in the other.
  void Line(const std::string& text, const nlohmann::json& fields);

  // The road of the latest driver request since the start or the last summary, and how many
  // requests there were.
  std::optional<Road> lastRoad() const;
  std::size_t requestCount() const;

  // Writes the summary of everything since the start or the last summary, and starts counting anew.
  void Summary(const std::optional<Road>& detected);

 private:
  void Print(double ms, const Event& event, int repeats);
  void Write(const std::string& line);
  void FlushFolded();

  LineSink sink_;
  Format format_;
  std::chrono::steady_clock::time_point start_;
  std::function<double()> clock_;
  mutable std::mutex mutex_;
  // The idle poll line being folded: its first time, the event and how many so far.
  std::optional<Event> folded_;
  double foldedMs_ = 0;
  int foldedCount_ = 0;

  struct KindCount {
    int requests = 0;
    int failed = 0;
  };
  struct Counts {
    std::map<std::string, KindCount> kinds;
    int remotePolls = 0;
    int keyPolls = 0;
    int failedPolls = 0;
    std::vector<std::pair<std::string, int>> commands;  // in order of first arrival
    int commandCount = 0;
  };
  Counts counts_;
  std::size_t requests_ = 0;
  std::optional<Road> lastRoad_;
};

}  // namespace tools
