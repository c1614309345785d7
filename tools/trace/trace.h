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

#include "tools/driver_request/driver_request.h"
#include "tools/request_words/request_decoding.h"

namespace tools {

// The host's calls into the plug-in that its trace events are of, by the names the trace gives them.
enum class HostCall { OfflineInfo, Create, GetInfo, SendDiSEqC, Destroy };
const char* HostCallName(HostCall call);  // "BdaExt_GetOfflineInfo", "BdaExt_CreateInstance2", ...
std::optional<HostCall> HostCallFromName(const std::string& name);

struct Event {
  // "host" (what the host does), "driver" (a request the driver receives), "plugin" (a callback),
  // "probe" (a remark of the tool about what it could not follow)
  std::string source;
  std::string text;                                  // the decoded line, without time and source
  nlohmann::json fields = nlohmann::json::object();  // the same, for --json
  bool failed = false;  // a driver request that failed, or a host call that returned false or null
  // Host calls only: the call the event is of, and on the event of its return what it returned in the
  // trace's words ("instance", "null", "true", "false", "returned"); the event of the call itself
  // has none.
  std::optional<HostCall> call;
  std::optional<std::string> returned;
  std::optional<std::string> command;  // OnCommand's name
  // Driver requests only: the request as the driver answered it, and what it is (the summary's
  // kind, the road, a remote read's code, the DiSEqC message it sent); for a request the probe
  // passed on, how long the driver held the call, in ms.
  std::optional<DriverRequest> request;
  RequestMeaning meaning;
  std::optional<double> heldMs{};
};

// An event as the text trace shows it: its time (for folded idle polls, the first one's, and the
// last one's as `lastMs`), how many it stands for, and its line.
struct TracedEvent {
  double ms = 0;
  double lastMs = 0;
  int repeats = 1;
  const Event* event = nullptr;
  std::string line;
};

// Sees every line of the text trace as it is made, in either format: the events (idle polls folded
// as the text folds them) and the tool's own lines (headings, the summary, a verdict), each of those
// with what it says as fields: a verdict's or a check's as the JSON trace has them ("event" names
// which), the summary's road as {"event": "road", "road": name or null}, the summary's other lines
// with {"event": "summary"}. Called with the trace's lock held, from whichever thread emitted.
class TraceObserver {
 public:
  virtual ~TraceObserver() = default;
  virtual void Traced(const TracedEvent& traced) = 0;
  virtual void Remark(const std::string& line, const nlohmann::json& fields) = 0;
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
  // Starts or (with null) stops telling `observer` about each line; the observer outlives its turn.
  void Observe(TraceObserver* observer);
  // The event at the trace's time now, or at `ms` (a run's, read once where it happened).
  void Emit(Event event);
  void Emit(double ms, Event event);
  // The request's event at `ms`, made (the request copied into it and put into words) only when the
  // trace writes it.
  void Request(const DriverRequest& request, double ms);

  // A line of the tool's own between events (a heading, a verdict): `text` in the text trace,
  // `fields` as one JSON line in the other.
  void Line(const std::string& text, const nlohmann::json& fields);

  // The road of the latest driver request since the start or the last summary.
  std::optional<Road> lastRoad() const;

  // Writes the summary of everything since the start or the last summary, and starts counting anew.
  void Summary(const std::optional<Road>& detected);

 private:
  void Print(double ms, const Event& event, int repeats);
  void PrintJson(double ms, const Event& event);
  // The tool's own line of text: written in the text format, and told to the observer with `fields`.
  void Remark(const std::string& text, const nlohmann::json& fields);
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
  double foldedLastMs_ = 0;
  int foldedCount_ = 0;
  TraceObserver* observer_ = nullptr;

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
  std::optional<Road> lastRoad_;
};

}  // namespace tools
