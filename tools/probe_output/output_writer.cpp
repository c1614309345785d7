#include "tools/probe_output/output_writer.h"

#include "tools/crash_report/crash_report.h"
#include "tools/system_text/standard_output.h"
#include "tools/system_text/terminal_text.h"

namespace probe_output {
namespace {

OutputWriter* g_drained = nullptr;
constexpr std::chrono::milliseconds kCrashDrain{2000};

void DrainOnCrash() {
  if (g_drained != nullptr) g_drained->Drain(kCrashDrain);
}

}  // namespace

OutputWriter::OutputWriter(Write write, std::function<void()> flush)
    : write_(std::move(write)), flush_(std::move(flush)), thread_([this] { Run(); }) {}

// Each line shown as the tools show text (a console written wide, control characters escaped), the
// batch written out as one block once queued lines have all been taken.
OutputWriter::OutputWriter(std::FILE* out)
    : OutputWriter([out](const std::string& line) { tools::WriteLine(out, line); },
                   [] { tools::FlushStandardOutput(); }) {}

OutputWriter::~OutputWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  queued_.notify_all();
  thread_.join();
}

void OutputWriter::Queue(std::string line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
    ++queuedCount_;
  }
  queued_.notify_one();
}

bool OutputWriter::Drain(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::size_t wanted = queuedCount_;
  return written_.wait_for(lock, limit, [&] { return writtenCount_ >= wanted; });
}

void OutputWriter::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::size_t wanted = queuedCount_;
  written_.wait(lock, [&] { return writtenCount_ >= wanted; });
}

void OutputWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    queued_.wait(lock, [this] { return ending_ || !lines_.empty(); });
    if (lines_.empty()) return;  // ending, and everything written
    // The batch is written without the lock, so that queueing never waits for the output.
    std::deque<std::string> batch;
    batch.swap(lines_);
    lock.unlock();
    for (const std::string& line : batch) write_(line);
    flush_();
    lock.lock();
    writtenCount_ += batch.size();
    written_.notify_all();
  }
}

CrashDrain::CrashDrain(OutputWriter& writer) {
  g_drained = &writer;
  crash_report::SetFlush(&DrainOnCrash);
}

CrashDrain::~CrashDrain() {
  crash_report::SetFlush(nullptr);
  g_drained = nullptr;
}

}  // namespace probe_output
