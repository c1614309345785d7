// Writing the trace. Events arrive from the host's thread and the plug-in's worker at once; one lock
// keeps lines whole and in the order they happened.
#include "tools/trace/trace.h"

#include <algorithm>
#include <utility>

#include "tools/request_words/names.h"
#include "tools/system_text/terminal_text.h"
#include "tools/trace/request_event.h"

namespace tools {
namespace {

// Both lookups below read this one table, so a call's name converts back to the same call. A
// HostCall without a row here gets "?" as its name.
constexpr std::pair<HostCall, const char*> kHostCalls[] = {{HostCall::OfflineInfo, "BdaExt_GetOfflineInfo"},
                                                           {HostCall::Create, "BdaExt_CreateInstance2"},
                                                           {HostCall::GetInfo, "GetInfo"},
                                                           {HostCall::SendDiSEqC, "SendDiSEqC"},
                                                           {HostCall::Destroy, "BdaExt_DestroyInstance"}};

// Text that is not UTF-8 (a name from a foreign plug-in) is written with replacement characters
// rather than stopping the trace.
std::string JsonLine(const nlohmann::json& line) {
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

const char* HostCallName(HostCall call) {
  for (const auto& [value, name] : kHostCalls) {
    if (value == call) return name;
  }
  return "?";
}

std::optional<HostCall> HostCallFromName(const std::string& name) {
  for (const auto& [value, valueName] : kHostCalls) {
    if (name == valueName) return value;
  }
  return std::nullopt;
}

// The lambda keeps only the pointer, so `out` must stay open as long as the trace writes. The sink
// made here is never null, so such a trace is never silent.
Trace::Trace(std::FILE* out, Format format) : Trace([out](const std::string& line) { WriteLine(out, line); }, format) {}

Trace::Trace(LineSink sink, Format format)
    : sink_(std::move(sink)), format_(format), start_(std::chrono::steady_clock::now()) {}

double Trace::NowMs() const {
  if (clock_) return clock_();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

void Trace::Emit(Event event) {
  if (!silent()) Emit(NowMs(), std::move(event));
}

void Trace::Emit(double ms, Event event) {
  if (silent()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Counting comes before any choice of format and before folding, so the summary is the same for
  // text and JSON, and every folded poll is counted singly.
  if (event.request) {
    const RequestMeaning& meaning = event.meaning;
    if (meaning.road) lastRoad_ = meaning.road;
    // Remote polls stay out of the counts by kind. A failed poll is never a key poll: one failed,
    // one idle and one with a key give remotePolls 3, failedPolls 1, keyPolls 1.
    if (meaning.remotePoll) {
      ++counts_.remotePolls;
      if (event.failed) {
        ++counts_.failedPolls;
      } else if (!meaning.idle) {
        ++counts_.keyPolls;
      }
    } else {
      KindCount& count = counts_.kinds[meaning.kind];
      ++count.requests;
      if (event.failed) ++count.failed;
    }
  }
  if (event.command) {
    ++counts_.commandCount;
    auto& commands = counts_.commands;
    // A linear search over a vector, not a map, keeps the commands in the order they first
    // arrived, which the text summary shows.
    auto found = std::find_if(commands.begin(), commands.end(),
                              [&](const std::pair<std::string, int>& seen) { return seen.first == *event.command; });
    if (found == commands.end()) {
      commands.emplace_back(*event.command, 1);
    } else {
      ++found->second;
    }
  }
  // JSON gets every event at once, idle polls included, and must be written before the event may
  // be moved into folded_ below.
  if (format_ == Format::Json) PrintJson(ms, event);
  // The text view: the text trace itself, and what an observer sees in either format.
  if (format_ == Format::Json && observer_ == nullptr) return;
  // An idle poll is held back, not printed. Three with the same text at 100, 200 and 300 ms become
  // one line stamped 100 with "(x3)", made when something else flushes it; an idle poll with
  // different text starts a new run.
  if (event.meaning.idle) {
    if (folded_ && folded_->text == event.text) {
      ++foldedCount_;
      foldedLastMs_ = ms;
      return;
    }
    FlushFolded();
    folded_ = std::move(event);
    foldedMs_ = ms;
    foldedLastMs_ = ms;
    foldedCount_ = 1;
    return;
  }
  // The held run happened before this event, so it has to be printed first to keep the lines in
  // order.
  FlushFolded();
  Print(ms, event, 1);
}

void Trace::Request(const DriverRequest& request, double ms) {
  if (!silent()) Emit(ms, RequestEvent(request));
}

void Trace::Observe(TraceObserver* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Flushing before the switch gives the held run to the observer that was set while it was
  // collected, not to the new one.
  FlushFolded();
  observer_ = observer;
}

void Trace::Line(const std::string& text, const nlohmann::json& fields) {
  if (silent()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  FlushFolded();
  // Remark writes only in the text format, so each format gets exactly one line, while an observer
  // is told in both.
  if (format_ == Format::Json) Write(JsonLine(fields));
  Remark(text, fields);
}

// Expects mutex_ to be held by the caller. The mutex is not recursive, so an observer must not
// call back into a method that locks, such as Emit or Line.
void Trace::Remark(const std::string& text, const nlohmann::json& fields) {
  if (format_ == Format::Text) Write(text);
  if (observer_ != nullptr) observer_->Remark(text, fields);
}

void Trace::Write(const std::string& line) { sink_(line); }

void Trace::FlushFolded() {
  if (!folded_) return;
  // Print has to run before the reset: it is given a reference into folded_ and reads
  // foldedLastMs_ for the run's end.
  Print(foldedMs_, *folded_, foldedCount_);
  folded_.reset();
  foldedCount_ = 0;
}

void Trace::PrintJson(double ms, const Event& event) {
  // The cast cuts the time to one decimal instead of rounding: 12.37 becomes 123, then 12.3, where
  // the text line shows 12.4.
  nlohmann::json line = {{"ms", static_cast<double>(static_cast<long long>(ms * 10)) / 10}, {"source", event.source}};
  line.update(event.fields);
  Write(JsonLine(line));
}

void Trace::Print(double ms, const Event& event, int repeats) {
  char stamp[32];
  // Pads time and source so that the texts line up: 12.3 from "host" gives "[      12.3 ms] host
  // ".
  std::snprintf(stamp, sizeof(stamp), "[%10.1f ms] %-6s ", ms, event.source.c_str());
  std::string line = stamp + event.text;
  if (repeats > 1) line += " (x" + std::to_string(repeats) + ")";
  if (format_ == Format::Text) Write(line);
  // foldedLastMs_ belongs to a run only when repeats is above 1; a single event ends when it
  // starts. The event pointer is good only during this call, so an observer that keeps the event
  // must copy it.
  if (observer_ != nullptr) observer_->Traced({ms, repeats > 1 ? foldedLastMs_ : ms, repeats, &event, line});
}

std::optional<Road> Trace::lastRoad() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastRoad_;
}

void Trace::Summary(const std::optional<Road>& detected) {
  if (silent()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  FlushFolded();
  // Moving leaves the plain int counters as they were, so the assignment below is what sets them
  // back to zero.
  const Counts counts = std::move(counts_);
  counts_ = Counts{};
  lastRoad_.reset();
  // JSON gets the whole summary as one object. The Remark calls further down then write nothing in
  // this format and reach only the observer.
  if (format_ == Format::Json) {
    nlohmann::json requests = nlohmann::json::object();
    for (const auto& [kind, count] : counts.kinds) {
      requests[kind] = {{"requests", count.requests}, {"failed", count.failed}};
    }
    nlohmann::json commands = nlohmann::json::object();
    for (const auto& [name, count] : counts.commands) commands[name] = count;
    nlohmann::json line = {{"event", "summary"},
                           {"road", detected ? nlohmann::json(RoadName(*detected)) : nlohmann::json(nullptr)},
                           {"requests", requests},
                           {"remotePolls", counts.remotePolls},
                           {"remotePollsWithKey", counts.keyPolls},
                           {"commands", commands}};
    if (counts.failedPolls > 0) line["remotePollsFailed"] = counts.failedPolls;
    Write(JsonLine(line));
  }
  const nlohmann::json row = {{"event", "summary"}};
  Remark("== summary ==", row);
  Remark(std::string("road detected: ") + (detected ? RoadName(*detected) : "none (no instance)"),
         {{"event", "road"}, {"road", detected ? nlohmann::json(RoadName(*detected)) : nlohmann::json(nullptr)}});
  Remark("requests by kind:", row);
  char text[160];
  // The map yields the kinds sorted by name. A kind longer than 62 characters pushes its count to
  // the right, and snprintf cuts the line at 159 characters.
  for (const auto& [kind, count] : counts.kinds) {
    if (count.failed > 0) {
      std::snprintf(text, sizeof(text), "  %-62s %4d (%d failed)", kind.c_str(), count.requests, count.failed);
    } else {
      std::snprintf(text, sizeof(text), "  %-62s %4d", kind.c_str(), count.requests);
    }
    Remark(text, row);
  }
  // The parenthesis stays open until the last Remark, so that failures can be added: "remote
  // polls: 5 (with a key: 2, failed: 1)".
  std::string polls =
      "remote polls: " + std::to_string(counts.remotePolls) + " (with a key: " + std::to_string(counts.keyPolls);
  if (counts.failedPolls > 0) polls += ", failed: " + std::to_string(counts.failedPolls);
  Remark(polls + ")", row);
  std::string names;
  for (const auto& [name, count] : counts.commands) {
    // The first name gets a space before it and later ones a comma, giving: host commands: 3 "A"
    // x2, "B" x1. Without commands the line ends after the 0.
    names += (names.empty() ? " " : ", ") + ("\"" + name + "\" x" + std::to_string(count));
  }
  Remark("host commands: " + std::to_string(counts.commandCount) + names, row);
}

}  // namespace tools
