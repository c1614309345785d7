// The probe's output, written by a thread of its own. A trace line is made where it happens, often
// inside a request of the plug-in (on its worker, or on the host's thread inside one of its calls);
// there it is only queued, so that a slow console, pipe or disk neither stretches the times the
// probe records nor holds up the plug-in's worker. The lines come out in the order they were queued.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace probe_output {

class OutputWriter {
 public:
  // Receives each line, without its line end, on the writer's thread; `flush` after each batch.
  using Write = std::function<void(const std::string& line)>;
  OutputWriter(Write write, std::function<void()> flush);
  // Lines to `out`, flushed after each batch.
  explicit OutputWriter(std::FILE* out);
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;
  // Writes what is still queued, then ends the thread.
  ~OutputWriter();

  // Queues a line; returns at once.
  void Queue(std::string line);
  // A trace's line sink that queues here.
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& line) { Queue(line); };
  }
  // Waits until every line queued so far has been written and flushed, up to `limit` (a crash's
  // handler must not wait for ever on an output that no longer drains); false when it has not.
  bool Drain(std::chrono::milliseconds limit);
  // The same without a limit.
  void Drain();

 private:
  void Run();

  Write write_;
  std::function<void()> flush_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable written_;
  std::deque<std::string> lines_;
  std::size_t queuedCount_ = 0;   // lines queued since the start
  std::size_t writtenCount_ = 0;  // of those, written and flushed
  bool ending_ = false;
  std::thread thread_;
};

// While it lives, a crash's report first waits for the lines queued on `writer` (up to a limit: an
// output that no longer drains must not hold the report), so that what the probe saw before the crash
// reaches the output before the crash's sentence.
class CrashDrain {
 public:
  explicit CrashDrain(OutputWriter& writer);
  CrashDrain(const CrashDrain&) = delete;
  CrashDrain& operator=(const CrashDrain&) = delete;
  ~CrashDrain();
};

}  // namespace probe_output
