// What reading a large recording holds at its peak: neither the file's text nor its JSON document,
// only the recording being read. This program counts every byte its operator new hands out (its own
// replacement of the global one), so the figure is the reader's alone and the same on every machine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "device/property_sets.h"
#include "tests/tools/recording_example.h"
#include "tools/recording/recording_json.h"
#include "tools/scenario/scenario.h"

namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

// Each block starts with its size, kept in room as wide as the strictest alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, &size, sizeof(size));
  const std::size_t now = live += size;
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Free(void* pointer) {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof(size));
  live -= size;
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }

namespace tools {
namespace {

// The example recording with `keys` key presses more, each a poll that found the key and the
// command the host was handed: the events a long recording is made of, none folded.
std::string LongRecording(int keys) {
  Recording recording = example::Example();
  for (int i = 0; i < keys; ++i) {
    RecordedEvent poll;
    poll.timeMs = 20000 + 100.0 * i;
    poll.stream = Stream::Worker;
    DriverRequest key = example::IdlePoll();
    const std::uint32_t code = 0x09;
    std::memcpy(key.answer.data() + offsetof(bdaext::TunerExtRemoteValue, code), &code, sizeof(code));
    poll.what = key;
    poll.waits = {example::StopEventWait(WaitRequest::Ended::TimedOut)};
    recording.events.push_back(poll);
    RecordedEvent command;
    command.timeMs = poll.timeMs;
    command.stream = Stream::Worker;
    command.what = CommandAction("VOL+");
    recording.events.push_back(command);
  }
  return RecordingJson(recording);
}

struct Reading {
  std::size_t events = 0;
  std::size_t held = 0;  // what the scenario read holds
  std::size_t peak = 0;  // the most held while reading, the scenario read included
  std::size_t textBytes = 0;
};

Reading ReadFile(const std::string& text) {
  const std::string path = "reader_memory_test.json";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  std::fclose(file);
  Reading reading;
  reading.textBytes = text.size();
  const std::size_t before = live;
  peak = before;
  {
    const scenario::Scenario scenario = scenario::LoadScenario(path);
    reading.peak = peak - before;
    reading.held = live - before;
    reading.events = scenario.recording ? scenario.recording->events.size() : 0;
  }
  std::remove(path.c_str());
  return reading;
}

// A parser that built the whole document would hold about eight times the text at its peak, on top
// of the text; the reader holds the events read (their list grown by doubling, and made to fit once
// read: up to three times the list for a moment) and one event's small document.
TEST(ReaderMemory, ALongRecordingIsReadWithoutItsTextOrDocument) {
  const Reading reading = ReadFile(LongRecording(20000));
  ASSERT_EQ(reading.events, 40000u + example::Example().events.size());
  EXPECT_LE(reading.peak, 3 * reading.held + (1u << 20))
      << "text " << reading.textBytes << " bytes, read " << reading.held << " bytes held";
}

}  // namespace
}  // namespace tools
