// DiSEqC transmission with repeats on both roads: the exact bytes the driver receives for each
// transmission, the last-transmission flag, the 0xE0 to 0xE1 rewrite, the pauses and the results.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "diseqc_fixture.h"
#include "fakes/diseqc_cases.h"
#include "tests/support/sleep_recorder.h"

namespace {

using diseqc_cases::ExpectedRaw;
using diseqc_cases::MakeCommand;
using diseqc_test::Road;
using diseqc_test::Transmission;
using diseqc_test::Tuner;
using fakes::Bytes;
using std::chrono::milliseconds;

using tools::kRoads;

TEST(SendDiSEqC, EachTransmissionCarriesTheRecordsBytesAndTheRightFlag) {
  struct Case {
    std::int32_t count;
    std::uint8_t first;
  };
  const Case cases[] = {{1, 0xE0}, {3, 0xE0}, {1, 0xE2}, {3, 0xE2}, {2, 0xE1}};
  for (Road road : kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tools::RoadName(road)) + " count " + std::to_string(c.count) + " first " +
                   std::to_string(c.first));
      Tuner tuner(road);
      ASSERT_NE(nullptr, tuner.instance());
      const Bytes message = {c.first, 0x10, 0x38, 0xF0};
      bdaext::DiSEqCCommand command = MakeCommand(message, c.count, 0);

      EXPECT_TRUE(tuner.instance()->SendDiSEqC(&command));

      const std::vector<Transmission> sent = tuner.transmissions();
      ASSERT_EQ(static_cast<std::size_t>(c.count), sent.size());
      const std::uint8_t repeat = c.first == 0xE0 ? 0xE1 : c.first;
      for (std::size_t i = 0; i < sent.size(); ++i) {
        Bytes expected = message;
        if (i > 0) expected[0] = repeat;
        const bool last = i + 1 == sent.size();
        EXPECT_EQ(ExpectedRaw(road, expected, last), sent[i].raw) << "transmission " << i;
      }
      // Callers may rely on the rewrite after the last transmission too.
      EXPECT_EQ(repeat, command.message[0]);
      EXPECT_EQ(0, std::memcmp(command.message + 1, message.data() + 1, 3));
      EXPECT_EQ(4, command.length);
      EXPECT_TRUE(diseqc_cases::HostBytesUntouched(command));
    }
  }
}

TEST(SendDiSEqC, AFullTwelveByteMessageGoesOutWhole) {
  for (Road road : kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    Tuner tuner(road);
    const Bytes message = {0xE0, 0x31, 0x6E, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    bdaext::DiSEqCCommand command = MakeCommand(message, 1, 0);
    EXPECT_TRUE(tuner.instance()->SendDiSEqC(&command));
    const std::vector<Transmission> sent = tuner.transmissions();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(ExpectedRaw(road, message, true), sent[0].raw);
  }
}

TEST(SendDiSEqC, RefusedRequestsSendNothingAndLeaveTheRecordAlone) {
  struct Case {
    const char* what;
    std::int32_t length;
    std::int32_t count;
  };
  const Case cases[] = {
      {"count 0", 4, 0},
      {"negative count", 4, -1},
      {"length 0", 0, 2},
      {"negative length", -3, 2},
      {"length above the record's 12", 13, 2},
      {"huge length", 0x7FFFFFFF, 1},
  };
  for (Road road : kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tools::RoadName(road)) + ": " + c.what);
      Tuner tuner(road);
      bdaext::DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, c.count, 0);
      command.length = c.length;
      const bdaext::DiSEqCCommand before = command;

      EXPECT_FALSE(tuner.instance()->SendDiSEqC(&command));
      EXPECT_TRUE(tuner.transmissions().empty());
      EXPECT_EQ(0, std::memcmp(&before, &command, sizeof(command)));
    }
  }
}

TEST(SendDiSEqC, NullRecordIsRefused) {
  Tuner tuner(Road::PinA);
  EXPECT_FALSE(tuner.instance()->SendDiSEqC(nullptr));
  EXPECT_TRUE(tuner.transmissions().empty());
}

TEST(SendDiSEqC, ResultIsTrueWhenTheDriverAcceptedAny) {
  for (Road road : kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    {
      Tuner tuner(road);
      bdaext::DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, 2, 0);
      EXPECT_TRUE(tuner.instance()->SendDiSEqC(&command));
    }
    {
      // A driver that rejects every request: all transmissions are still made, and the host hears of the failure
      // (on the filter road too: a rejected switch command must not look sent).
      Tuner tuner(road);
      tuner.RejectDiSEqC(E_FAIL);
      bdaext::DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, 3, 1);
      EXPECT_FALSE(tuner.instance()->SendDiSEqC(&command));
      EXPECT_EQ(3u, tuner.transmissions().size());
      EXPECT_EQ(0xE1, command.message[0]);
    }
  }
}

TEST(SendDiSEqC, ResultSaysWhetherAnyTransmissionWasAccepted) {
  struct Case {
    const char* what;
    std::vector<HRESULT> results;
    bool expected;
  };
  const Case cases[] = {
      {"only the first accepted", {S_OK, E_FAIL, E_FAIL}, true},
      {"only the last accepted", {E_FAIL, E_FAIL, S_OK}, true},
      {"S_FALSE every time", {S_FALSE, S_FALSE, S_FALSE}, false},  // anything but S_OK is a rejection
  };
  // Each road keeps its own result, so each is asked the whole table.
  for (Road road : kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tools::RoadName(road)) + ": " + c.what);
      Tuner tuner(road);
      tuner.QueueDiSEqCResults(c.results);
      bdaext::DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, 3, 0);
      EXPECT_EQ(c.expected, tuner.instance()->SendDiSEqC(&command));
      // A rejected transmission does not stop the ones after it.
      EXPECT_EQ(3u, tuner.transmissions().size());
    }
  }
}

// Sleeps the platform was asked for while `send` ran on this thread, and how long `send` took.
template <class Send>
std::vector<fakes::SleepCall> SleepsDuring(fakes::SleepRecorder::Ending ending, Send send,
                                           std::chrono::steady_clock::duration& took) {
  const fakes::SleepRecorder recorder(ending);
  const auto start = std::chrono::steady_clock::now();
  send();
  took = std::chrono::steady_clock::now() - start;
  return recorder.callsOnThisThread();
}

TEST(SendDiSEqC, PausesComeBetweenTransmissionsAndNeverEndEarly) {
  struct Case {
    const char* what;
    fakes::SleepRecorder::Ending ending;
  };
  const Case cases[] = {{"the platform sleeps as asked", fakes::SleepRecorder::Ending::AsAsked},
                        {"the platform's sleep ends early", fakes::SleepRecorder::Ending::Early}};
  for (Road road : kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tools::RoadName(road)) + ": " + c.what);
      Tuner tuner(road);
      bdaext::DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, 3, 15);

      std::chrono::steady_clock::duration took{};
      const std::vector<fakes::SleepCall> sleeps = SleepsDuring(
          c.ending, [&] { EXPECT_TRUE(tuner.instance()->SendDiSEqC(&command)); }, took);

      const std::vector<Transmission> sent = tuner.transmissions();
      ASSERT_EQ(3u, sent.size());
      for (std::size_t i = 1; i < sent.size(); ++i) {
        const auto pause = std::chrono::duration_cast<std::chrono::microseconds>(sent[i].at - sent[i - 1].at);
        EXPECT_TRUE(pause >= milliseconds(15)) << "transmission " << i << " came " << pause.count()
                                               << " us after the one before it, before the pause of 15 ms was over";
      }
      // Two pauses, none after the last transmission.
      ASSERT_FALSE(sleeps.empty());
      const auto afterLast = std::find_if(
          sleeps.begin(), sleeps.end(), [&sent](const fakes::SleepCall& sleep) { return sleep.at >= sent.back().at; });
      EXPECT_TRUE(afterLast == sleeps.end()) << "a pause followed the last transmission: " << sleeps.end() - afterLast
                                             << " sleeps after it, the first of " << afterLast->asked << " ms";
      EXPECT_GE(took, milliseconds(30));
      EXPECT_LT(took, milliseconds(30 + 500));  // generous slack for a loaded machine
    }
  }
}

TEST(SendDiSEqC, ANegativePauseCountsAsNone) {
  Tuner tuner(Road::PinA);
  bdaext::DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, 3, -1);
  std::chrono::steady_clock::duration took{};
  // The recorder does not sleep what would block the test: passed on unclamped, as an unsigned wait,
  // -1 would mean weeks.
  const std::vector<fakes::SleepCall> sleeps = SleepsDuring(
      fakes::SleepRecorder::Ending::AsAsked, [&] { EXPECT_TRUE(tuner.instance()->SendDiSEqC(&command)); }, took);
  for (const fakes::SleepCall& sleep : sleeps) {
    EXPECT_EQ(0u, sleep.asked) << "a pause of -1 ms asked the platform for a sleep of " << sleep.asked << " ms";
  }
  EXPECT_LT(took, milliseconds(500));
  EXPECT_EQ(3u, tuner.transmissions().size());
}

TEST(SendDiSEqC, HostThreadsMaySendWhileTheWorkerPolls) {
  for (Road road : kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    Tuner tuner(road);
    // Long enough for the worker to poll a few times while both host threads transmit.
    auto send = [&tuner](std::uint8_t address) {
      for (int i = 0; i < 12; ++i) {
        bdaext::DiSEqCCommand command = MakeCommand({0xE0, address, 0x38, static_cast<std::uint8_t>(0xF0 + i)}, 2, 25);
        EXPECT_TRUE(tuner.instance()->SendDiSEqC(&command));
      }
    };
    std::thread first(send, 0x10);
    std::thread second(send, 0x11);
    first.join();
    second.join();
    EXPECT_EQ(48u, tuner.transmissions().size());
    EXPECT_GE(tuner.remoteReads(), 2u);
  }
}

}  // namespace
