// DiSEqC from four host threads at once while the worker polls and dispatches keys: every command
// reaches the driver whole and in its own order, and the host's commands still come on the worker's
// thread alone. Run under the tsan preset, this is the plug-in's data-race check.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "fakes/fake_host.h"
#include "plugin/exports.h"
#include "remote/poll_period.h"
#include "remote/remote_cases.h"
#include "stress_tuner.h"
#include "tests/support/destroy.h"

namespace {

using stress::Way;

constexpr int kHostThreads = 4;
constexpr int kCommandsPerThread = 100;
constexpr std::int32_t kTransmissions = 2;
constexpr int kKeyReports = 12;
constexpr std::uint8_t kFramingFirst = 0xE0;
constexpr std::uint8_t kFramingRepeat = 0xE1;
constexpr auto kScriptTimeout = std::chrono::milliseconds(bdaext::kRemotePollPeriodMs * (kKeyReports + 1) + 5000);

// A sent message as the driver saw it: framing byte, sending thread, sequence number, last flag.
struct Sent {
  std::uint8_t framing;
  std::uint8_t thread;
  std::uint8_t sequence;
  int last;  // -1 on the filter road, which carries no flag
};

std::vector<Sent> SentMessages(const stress::Tuner& tuner) {
  std::vector<Sent> sent;
  if (tuner.pin) {
    for (const auto& request :
         tuner.pin->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC)) {
      bdaext::TunerExtDiSEqCBuffer buffer{};
      std::memcpy(&buffer, request.sent.data(), sizeof(buffer));
      sent.push_back(
          {buffer.message[0], buffer.message[1], buffer.message[2], static_cast<int>(buffer.lastTransmission)});
    }
  } else {
    for (const auto& request : tuner.filter->driver.requests(bdaext::KSPROPSETID_FilterDiSEqC)) {
      bdaext::FilterDiSEqCRequest input{};
      std::memcpy(&input, request.sent.data(), sizeof(input));
      sent.push_back({input.message[0], input.message[1], input.message[2], -1});
    }
  }
  return sent;
}

// Must run before the instance exists, so that the worker finds the script from its first poll.
// The codes alternate, so neighbouring reports always differ; the test expects one host command
// for each.
void ScriptKeys(stress::Tuner& tuner) {
  if (tuner.pin) {
    std::vector<fakes::RemoteReport> reports;
    reports.reserve(kKeyReports);
    for (int i = 0; i < kKeyReports; ++i) reports.push_back({S_OK, i % 2 == 0 ? 0x09u : 0x0Fu});
    tuner.pin->propertySet.ScriptRemote(reports);
  } else {
    std::vector<std::int32_t> codes;
    codes.reserve(kKeyReports);
    for (int i = 0; i < kKeyReports; ++i) codes.push_back(i % 2 == 0 ? 0x09 : 0x0F);
    tuner.filter->driver.ScriptRemote(codes);
  }
}

bool WaitScriptServed(stress::Tuner& tuner) {
  return tuner.pin ? tuner.pin->propertySet.WaitScriptServed(kScriptTimeout)
                   : tuner.filter->driver.WaitScriptServed(kScriptTimeout);
}

class HostThreadsAndWorker : public ::testing::TestWithParam<Way> {};

TEST_P(HostThreadsAndWorker, DiSEqCFromFourThreadsWhileTheWorkerPolls) {
  fakes::FakeHost host;
  stress::Tuner tuner(GetParam());
  ScriptKeys(tuner);
  // Taken after the tuner is built, so handles the fakes hold count as part of the start, and
  // before the instance, whose own handles and worker must be gone at the end.
  const stress::PlatformBaseline baseline;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.baseFilter());
  ASSERT_NE(nullptr, instance);

  // One slot per thread: each writes only its own and the test reads them after the joins, so the
  // counters need no lock and cause no race themselves.
  std::array<int, kHostThreads> failures{};
  std::set<std::thread::id> hostThreadIds;
  std::vector<std::thread> threads;
  for (int t = 0; t < kHostThreads; ++t) {
    // `t` is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&failures, instance, t] {
      for (int i = 0; i < kCommandsPerThread; ++i) {
        bdaext::DiSEqCCommand command = {};
        // Bytes 1 and 2 carry the thread and sequence number, by which the driver's log is later
        // sorted and checked.
        const std::uint8_t message[] = {kFramingFirst, static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i),
                                        0x38};
        std::memcpy(command.message, message, sizeof(message));
        command.length = sizeof(message);
        command.count = kTransmissions;
        command.pauseMs = 0;
        if (!instance->SendDiSEqC(&command)) ++failures[static_cast<std::size_t>(t)];
      }
    });
    // Must be read before the join, after which a thread object no longer has an identifier.
    hostThreadIds.insert(threads.back().get_id());
  }
  for (std::thread& thread : threads) thread.join();
  // Comes before destruction, which would stop the worker with keys still unread. A timeout is
  // only recorded, so the instance is still destroyed.
  EXPECT_TRUE(WaitScriptServed(tuner)) << remote_cases::ScriptNotServed(kKeyReports, kScriptTimeout);
  fakes::DestroyWithinBound(instance);

  for (int failed : failures) EXPECT_EQ(0, failed);
  const std::vector<Sent> sent = SentMessages(tuner);
  // 4 threads * 100 commands * 2 transmissions = 800 messages.
  ASSERT_EQ(static_cast<std::size_t>(kHostThreads * kCommandsPerThread * kTransmissions), sent.size());
  // Per host thread, the transmissions come in its own order: each command first framed 0xE0, then
  // repeated framed 0xE1 with the last flag.
  std::map<std::uint8_t, std::vector<Sent>> byThread;
  // Threads may interleave freely in the log; splitting it keeps each one's own order, the only
  // order checked.
  for (const Sent& message : sent) byThread[message.thread].push_back(message);
  ASSERT_EQ(static_cast<std::size_t>(kHostThreads), byThread.size());
  for (const auto& [thread, messages] : byThread) {
    ASSERT_EQ(static_cast<std::size_t>(kCommandsPerThread * kTransmissions), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      // Entry 5 of a thread, for example, has 5 / 2 = 2 and 5 % 2 = 1: the repeat of command 2.
      const bool repeat = i % kTransmissions != 0;
      EXPECT_EQ(i / kTransmissions, messages[i].sequence) << "thread " << int{thread} << " message " << i;
      EXPECT_EQ(repeat ? kFramingRepeat : kFramingFirst, messages[i].framing);
      if (messages[i].last >= 0) {
        EXPECT_EQ(repeat ? 1 : 0, messages[i].last);
      }
    }
  }

  const auto commands = host.commands();
  // Stops the test on a wrong count, so `front()` below never meets an empty list.
  ASSERT_EQ(static_cast<std::size_t>(kKeyReports), commands.size());
  for (const fakes::HostCommand& command : commands) {
    EXPECT_EQ(commands.front().thread, command.thread);
    EXPECT_EQ(0u, hostThreadIds.count(command.thread));
  }
  EXPECT_TRUE(tuner.refsAtStart());
  baseline.ExpectBackToStart();
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, HostThreadsAndWorker, ::testing::ValuesIn(stress::kAllWays),
                         [](const auto& info) { return stress::WayName(info.param); });

}  // namespace
