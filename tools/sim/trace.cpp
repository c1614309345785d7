// Writing the trace. Events arrive from the host's thread and the plug-in's worker at once; one lock
// keeps lines whole and in the order they happened.
#include "trace.h"

#include <algorithm>

#include "names.h"

namespace sim {

// Counts driver requests and host commands for the summary and prints events as they come, except
// that in text format a run of idle polls with the same text is held back and printed as one line
// with a count. Emit, Summary and the two getters take the mutex; Print and FlushFolded take none
// and rely on their caller holding it. Summary prints the totals so far, so it belongs after the
// last Emit.
Trace::Trace(std::FILE* out, Format format) : out_(out), format_(format), start_(std::chrono::steady_clock::now()) {}

double Trace::NowMs() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

void Trace::Emit(Event event) {
  const double ms = NowMs();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!event.requestKind.empty()) {
    ++requests_;
    if (event.road) lastRoad_ = event.road;
    // Remote polls count in requests_ but stay out of kinds_, so the table by kind does not vary
    // with timing. A poll that is neither idle nor failed counts as one with a key.
    if (event.remotePoll) {
      ++remotePolls_;
      if (!event.idle && !event.failed) ++keyPolls_;
    } else {
      KindCount& count = kinds_[event.requestKind];
      ++count.requests;
      if (event.failed) ++count.failed;
    }
  }
  if (event.command) {
    ++commandCount_;
    // A linear search over a vector, not a map, keeps the commands in the order they first
    // arrived, which the text summary prints.
    auto found = std::find_if(commands_.begin(), commands_.end(),
                              [&](const std::pair<std::string, int>& seen) { return seen.first == *event.command; });
    if (found == commands_.end()) {
      commands_.emplace_back(*event.command, 1);
    } else {
      ++found->second;
    }
  }
  if (format_ == Format::Json) {
    Print(ms, event, 1);
    return;
  }
  if (event.idle) {
    // Only the first poll's event and time are kept. Equal idle polls at 100, 200 and 300 ms
    // become one line at 100.0 ms with (x3), printed once a different event or the summary
    // arrives.
    if (folded_ && folded_->text == event.text) {
      ++foldedCount_;
      return;
    }
    FlushFolded();
    folded_ = std::move(event);
    foldedMs_ = ms;
    foldedCount_ = 1;
    return;
  }
  // The held polls happened before this event, so their line has to go out first.
  FlushFolded();
  Print(ms, event, 1);
}

void Trace::FlushFolded() {
  if (!folded_) return;
  Print(foldedMs_, *folded_, foldedCount_);
  folded_.reset();
}

void Trace::Print(double ms, const Event& event, int repeats) {
  if (format_ == Format::Json) {
    // The cast cuts to tenths where the text format rounds: 12.37 ms gives 12.3 here and 12.4 in
    // text.
    nlohmann::json line = {{"ms", static_cast<double>(static_cast<long long>(ms * 10)) / 10}, {"source", event.source}};
    // Fields are merged last, so one named "ms" or "source" would replace the value set above.
    line.update(event.fields);
    std::fprintf(out_, "%s\n", line.dump().c_str());
  } else if (repeats > 1) {
    std::fprintf(out_, "[%8.1f ms] %-6s %s (x%d)\n", ms, event.source.c_str(), event.text.c_str(), repeats);
  } else {
    std::fprintf(out_, "[%8.1f ms] %-6s %s\n", ms, event.source.c_str(), event.text.c_str());
  }
  std::fflush(out_);
}

std::optional<Road> Trace::lastRoad() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastRoad_;
}

std::size_t Trace::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void Trace::Summary(const std::optional<Road>& detected) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Polls still held at the end of the run would otherwise never be printed.
  FlushFolded();
  const std::string road = detected ? RoadName(*detected) : "none (no instance)";
  if (format_ == Format::Json) {
    nlohmann::json requests = nlohmann::json::object();
    for (const auto& [kind, count] : kinds_) requests[kind] = {{"requests", count.requests}, {"failed", count.failed}};
    nlohmann::json commands = nlohmann::json::object();
    for (const auto& [name, count] : commands_) commands[name] = count;
    nlohmann::json line = {{"event", "summary"},
                           {"road", detected ? nlohmann::json(RoadName(*detected)) : nlohmann::json(nullptr)},
                           {"requests", requests},
                           {"remotePolls", remotePolls_},
                           {"remotePollsWithKey", keyPolls_},
                           {"commands", commands}};
    std::fprintf(out_, "%s\n", line.dump().c_str());
    std::fflush(out_);
    return;
  }
  std::fprintf(out_, "== summary ==\n");
  std::fprintf(out_, "road detected: %s\n", road.c_str());
  std::fprintf(out_, "requests by kind:\n");
  for (const auto& [kind, count] : kinds_) {
    if (count.failed > 0) {
      std::fprintf(out_, "  %-62s %4d (%d failed)\n", kind.c_str(), count.requests, count.failed);
    } else {
      std::fprintf(out_, "  %-62s %4d\n", kind.c_str(), count.requests);
    }
  }
  std::fprintf(out_, "remote polls: %d (with a key: %d)\n", remotePolls_, keyPolls_);
  std::string names;
  for (const auto& [name, count] : commands_) {
    // The first name gets a space before it and later ones a comma, as in ` "A" x2, "B" x1`;
    // without commands the line ends at the 0.
    names += (names.empty() ? " " : ", ") + ("\"" + name + "\" x" + std::to_string(count));
  }
  std::fprintf(out_, "host commands: %d%s\n", commandCount_, names.c_str());
  std::fflush(out_);
}

}  // namespace sim
