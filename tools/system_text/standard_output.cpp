// The checks and the block common to both builds: one state for each stream, under its own lock, so
// that texts written from several threads stay whole and in order.
#include "tools/system_text/standard_output.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tools/system_text/standard_streams.h"
#include "tools/system_text/terminal_text.h"

namespace tools {
namespace {

using standard_streams::Stream;

// A day's trace (7 MB) in some 120 writes.
constexpr std::size_t kBlockBytes = 64 << 10;
// How long a sentence for the error output waits for the standard output's lock to write out the
// block before it: a thread that crashed holding it (in an allocation the plug-in's heap corruption
// broke) must not keep the crash report from being said.
constexpr std::chrono::milliseconds kErrorWaitsForOutput{2000};

struct State {
  std::mutex mutex;
  std::string block;
  std::optional<OutputFailure> failure;
};

// Never destroyed: a write at exit (below) or from a thread still running then finds them whole.
State& Of(Stream stream) {
  static State* const output = new State;
  static State* const error = new State;
  return stream == Stream::Output ? *output : *error;
}

// try_lock until `limit`: a timed mutex would do it in one call, but the thread sanitizer does not
// follow its timed lock. Only a sentence for the error output waits so, while another thread writes.
bool LockWithin(std::mutex& mutex, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!mutex.try_lock()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// With the stream's lock held.
void WriteBlock(State& state, Stream stream) {
  if (!state.failure && !state.block.empty()) state.failure = standard_streams::WriteBytes(stream, state.block);
  state.block.clear();
}

void Put(Stream stream, const std::string& text) {
  State& state = Of(stream);
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (state.failure) return;
  const standard_streams::Kind kind = standard_streams::KindOf(stream);
  if (kind.console) {
    WriteBlock(state, stream);
    if (!state.failure) state.failure = standard_streams::WriteConsoleText(stream, text);
    return;
  }
  standard_streams::AppendBytes(state.block, text);
  const bool held = stream == Stream::Output && kind.blocks;
  if (!held || state.block.size() >= kBlockBytes) WriteBlock(state, stream);
}

}  // namespace

void PrepareStandardStreams() {
  // What is held goes out at exit() too: a road that ends the program without its main's end (a
  // handler of the console's events) loses none of it.
  std::atexit([] { FlushStandardOutput(); });
  std::optional<OutputFailure> closed = standard_streams::Prepare();
  if (!closed) return;
  State& state = Of(Stream::Output);
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.failure) state.failure = std::move(closed);
}

std::optional<OutputFailure> FlushStandardOutput() {
  State& state = Of(Stream::Output);
  const std::lock_guard<std::mutex> lock(state.mutex);
  WriteBlock(state, Stream::Output);
  return state.failure;
}

void WriteText(std::FILE* out, const std::string& text) {
  const std::string shown = TerminalText(text);
  if (out != stderr) {
    Put(Stream::Output, shown);
    return;
  }
  // The standard output's block goes first: where both reach one place (2>&1), a sentence comes
  // after the trace lines written before it.
  State& output = Of(Stream::Output);
  if (LockWithin(output.mutex, kErrorWaitsForOutput)) {
    const std::lock_guard<std::mutex> lock(output.mutex, std::adopt_lock);
    WriteBlock(output, Stream::Output);
  }
  Put(Stream::Error, shown);
}

}  // namespace tools
