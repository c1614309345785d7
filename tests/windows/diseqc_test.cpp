// DiSEqC through slot 5 on both roads: every repetition's exact bytes as the driver received them,
// the 0xE0 to 0xE1 rewrite, what the plug-in leaves of the host's record, refusals and results.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fakes/diseqc_cases.h"
#include "road_tuner.h"

namespace {

using fakes::Bytes;
using tools::Road;
using wine_test::DiSEqCCommand;
using wine_test::RoadTuner;

using diseqc_cases::ExpectedRaw;

DiSEqCCommand MakeCommand(const Bytes& message, std::int32_t count) {
  return diseqc_cases::MakeCommand(message, count, 0);
}

// The transmissions as the driver received them, checking the parts of each request that never vary.
std::vector<Bytes> Transmissions(RoadTuner& tuner) {
  std::vector<Bytes> sent;
  // The road decides which fake holds the log: the filter road's commands reach the driver, the
  // pin roads' reach the property set.
  if (tuner.road() == Road::Filter) {
    for (const fakes::ReceivedRequest& request : tuner.driver().requests(bdaext::KSPROPSETID_FilterDiSEqC)) {
      EXPECT_EQ(IOCTL_KS_PROPERTY, request.ioControl);
      // On the filter road the command travels in the request's input, so the output buffer has to
      // be null with length 0.
      EXPECT_TRUE(request.bufferNull);
      EXPECT_EQ(0u, request.length);
      sent.push_back(request.sent);
    }
    return sent;
  }
  for (const fakes::ReceivedRequest& request :
       tuner.propertySet().requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC)) {
    // The log is filtered by property id alone, so a command sent on the other pin set would turn
    // up here and fail.
    EXPECT_TRUE(request.set == tools::RoadSet(tuner.road()));
    EXPECT_EQ(Bytes(32, 0), request.instance);
    EXPECT_EQ(160u, request.length);
    sent.push_back(request.sent);
  }
  return sent;
}

TEST(DiSEqC, EveryRepetitionCarriesTheRecordsBytes) {
  struct Case {
    std::int32_t count;
    std::uint8_t first;
  };
  // By first byte, the expected transmissions are E0 for the first row, E0 E1 E1 for the second
  // and E2 E2 for the third, where nothing is rewritten.
  const Case cases[] = {{1, 0xE0}, {3, 0xE0}, {2, 0xE2}};
  for (Road road : tools::kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tools::RoadName(road)) + " count " + std::to_string(c.count) + " first " +
                   std::to_string(c.first));
      RoadTuner tuner(road);
      const wine_test::Instance& instance = tuner.Create();
      ASSERT_TRUE(instance);
      // Twelve bytes is the longest message accepted (13 is refused below), and the values all
      // differ, so a shifted or truncated copy cannot pass.
      const Bytes message = {c.first, 0x31, 0x6E, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
      DiSEqCCommand command = MakeCommand(message, c.count);

      EXPECT_TRUE(instance.SendDiSEqC(&command));

      const std::vector<Bytes> sent = Transmissions(tuner);
      ASSERT_EQ(static_cast<std::size_t>(c.count), sent.size());
      // Also the value left in the host's record. With count 1 and first byte 0xE0 a single E0 is
      // sent, yet the record must still end up holding 0xE1.
      const std::uint8_t repeat = c.first == 0xE0 ? 0xE1 : c.first;
      for (std::size_t i = 0; i < sent.size(); ++i) {
        Bytes expected = message;
        if (i > 0) expected[0] = repeat;
        // The last argument marks the final transmission: for count 3 it is false, false, true, so
        // the expected raw bytes can differ at the end of a series.
        EXPECT_EQ(ExpectedRaw(road, expected, i + 1 == sent.size()), sent[i]) << "transmission " << i;
      }
      // The record: only the first message byte is written; the host's own bytes are untouched.
      EXPECT_EQ(repeat, command.message[0]);
      EXPECT_EQ(0, std::memcmp(command.message + 1, message.data() + 1, message.size() - 1));
      EXPECT_TRUE(diseqc_cases::HostBytesUntouched(command));
    }
  }
}

TEST(DiSEqC, RefusedRecordsSendNothing) {
  struct Case {
    const char* what;
    std::int32_t length;
    std::int32_t count;
  };
  // The lengths sit just outside the accepted range of 1 to 12, and the negative one catches a
  // check that tests only the upper bound.
  const Case cases[] = {{"count 0", 4, 0}, {"length 0", 0, 1}, {"length above 12", 13, 1}, {"negative length", -1, 1}};
  for (Road road : tools::kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tools::RoadName(road)) + ": " + c.what);
      RoadTuner tuner(road);
      const wine_test::Instance& instance = tuner.Create();
      ASSERT_TRUE(instance);
      DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, c.count);
      // Set after MakeCommand so that the length can disagree with the four bytes actually stored.
      command.length = c.length;
      // The whole record is compared afterwards, first message byte included, so a refusal has to
      // come before the 0xE0 rewrite.
      const DiSEqCCommand before = command;
      EXPECT_FALSE(instance.SendDiSEqC(&command));
      EXPECT_TRUE(Transmissions(tuner).empty());
      EXPECT_EQ(0, std::memcmp(&before, &command, sizeof(command)));
    }
  }
  RoadTuner tuner(Road::PinA);
  EXPECT_FALSE(tuner.Create().SendDiSEqC(nullptr));
}

TEST(DiSEqC, ADriverThatRejectsEveryRepetitionMakesItFalse) {
  for (Road road : tools::kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    RoadTuner tuner(road);
    const wine_test::Instance& instance = tuner.Create();
    ASSERT_TRUE(instance);
    // The failure is set after Create has succeeded, so that detection meets a driver that still
    // answers.
    if (road == Road::Filter) {
      tuner.driver().SetResult(E_FAIL);
    } else {
      tuner.propertySet().SetResultFor(bdaext::TUNEREXT_DISEQC, E_FAIL);
    }
    DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, 2);
    EXPECT_FALSE(instance.SendDiSEqC(&command));
    // Both transmissions must be attempted: a failed first one does not stop the series, although
    // the overall answer is false.
    EXPECT_EQ(2u, Transmissions(tuner).size());
  }
}

}  // namespace
