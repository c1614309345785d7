// The probe's output thread: lines come out in the order queued, on a thread of their own, and a
// line queued while the output is stuck (a console that does not take it) returns at once.
#include "tools/probe_output/output_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An output that takes lines only once opened, and says which thread wrote each.
class StuckOutput {
 public:
  void Write(const std::string& line) {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
    lines_.push_back(line);
    threads_.push_back(std::this_thread::get_id());
  }
  void Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++flushes_;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }
  int flushes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  std::vector<std::string> lines_;
  std::vector<std::thread::id> threads_;
  int flushes_ = 0;
};

TEST(OutputWriter, AStuckOutputNeitherHoldsTheCallerNorLosesOrReordersLines) {
  StuckOutput output;
  std::vector<std::string> queued;
  {
    probe_output::OutputWriter writer([&](const std::string& line) { output.Write(line); }, [&] { output.Flush(); });
    const auto sink = writer.Sink();
    const auto start = std::chrono::steady_clock::now();
    // From two threads, as the host's and the worker's lines come; each thread's own order is kept,
    // and the lines of one thread come out after those queued before them.
    for (int i = 0; i < 200; ++i) {
      queued.push_back("host " + std::to_string(i));
      sink(queued.back());
    }
    std::thread worker([&] {
      for (int i = 0; i < 200; ++i) sink("worker " + std::to_string(i));
    });
    worker.join();
    // Stuck as it is, the output held none of the callers: 400 lines queued well within a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(writer.Drain(50ms));
    output.Open();
    EXPECT_TRUE(writer.Drain(10s));
    for (int i = 0; i < 200; ++i) queued.push_back("worker " + std::to_string(i));
    EXPECT_EQ(queued, output.lines());
    EXPECT_GE(output.flushes(), 1);
    sink("last");  // written by the end of the writer's life
  }
  queued.push_back("last");
  EXPECT_EQ(queued, output.lines());
  for (const std::thread::id& thread : output.threads()) EXPECT_NE(std::this_thread::get_id(), thread);
}

}  // namespace
