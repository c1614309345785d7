// DiSEqC through slot 5 on both roads: every repetition's exact bytes as the driver received them,
// the 0xE0 to 0xE1 rewrite, what the plug-in leaves of the host's record, refusals and results.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "road_tuner.h"

namespace {

using fakes::Bytes;
using wine_test::DiSEqCCommand;
using wine_test::Road;
using wine_test::RoadTuner;

// A host record with recognisable bytes in every place the plug-in must leave alone.
DiSEqCCommand MakeCommand(const Bytes& message, std::int32_t count) {
  DiSEqCCommand command{};
  std::memset(&command, 0xA5, sizeof(command));
  std::memcpy(command.message, message.data(), message.size());
  command.length = static_cast<std::int32_t>(message.size());
  command.count = count;
  command.pauseMs = 0;
  return command;
}

// What the driver must receive for one transmission, built from the documented offsets: on the pin
// road the 160-byte value (message, length at 151, last-transmission word at 152), on the filter road
// the 276-byte input (set, message at 16, length at 272).
Bytes ExpectedRaw(Road road, const Bytes& message, bool last) {
  if (road == Road::Filter) {
    Bytes raw = fakes::GuidBytes(bdaext::KSPROPSETID_FilterDiSEqC);
    raw.resize(276, 0);
    std::copy(message.begin(), message.end(), raw.begin() + 16);
    raw[272] = static_cast<std::uint8_t>(message.size());
    return raw;
  }
  Bytes raw(160, 0);
  std::copy(message.begin(), message.end(), raw.begin());
  raw[151] = static_cast<std::uint8_t>(message.size());
  raw[152] = last ? 1 : 0;
  return raw;
}

// The transmissions as the driver received them, checking the parts of each request that never vary.
std::vector<Bytes> Transmissions(RoadTuner& tuner) {
  std::vector<Bytes> sent;
  if (tuner.road() == Road::Filter) {
    for (const fakes::DeviceRequest& request : tuner.driver().requests(bdaext::KSPROPSETID_FilterDiSEqC)) {
      EXPECT_EQ(IOCTL_KS_PROPERTY, request.ioControl);
      EXPECT_TRUE(request.outputNull);
      EXPECT_EQ(0u, request.outputLength);
      sent.push_back(request.input);
    }
    return sent;
  }
  for (const fakes::PropertyRequest& request :
       tuner.propertySet().requests(fakes::PropertyRequest::Kind::Set, bdaext::TUNEREXT_DISEQC)) {
    EXPECT_TRUE(request.set == wine_test::PinSet(tuner.road()));
    EXPECT_EQ(Bytes(32, 0), request.instance);
    EXPECT_EQ(160u, request.valueLength);
    sent.push_back(request.value);
  }
  return sent;
}

TEST(DiSEqC, EveryRepetitionCarriesTheRecordsBytes) {
  struct Case {
    std::int32_t count;
    std::uint8_t first;
  };
  const Case cases[] = {{1, 0xE0}, {3, 0xE0}, {2, 0xE2}};
  for (Road road : wine_test::kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(wine_test::RoadName(road) + " count " + std::to_string(c.count) + " first " +
                   std::to_string(c.first));
      RoadTuner tuner(road);
      const wine_test::Instance& instance = tuner.Create();
      ASSERT_TRUE(instance);
      const Bytes message = {c.first, 0x31, 0x6E, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
      DiSEqCCommand command = MakeCommand(message, c.count);

      EXPECT_TRUE(instance.SendDiSEqC(&command));

      const std::vector<Bytes> sent = Transmissions(tuner);
      ASSERT_EQ(static_cast<std::size_t>(c.count), sent.size());
      const std::uint8_t repeat = c.first == 0xE0 ? 0xE1 : c.first;
      for (std::size_t i = 0; i < sent.size(); ++i) {
        Bytes expected = message;
        if (i > 0) expected[0] = repeat;
        EXPECT_EQ(ExpectedRaw(road, expected, i + 1 == sent.size()), sent[i]) << "transmission " << i;
      }
      // The record: only the first message byte is written; the host's own bytes are untouched.
      EXPECT_EQ(repeat, command.message[0]);
      EXPECT_EQ(0, std::memcmp(command.message + 1, message.data() + 1, message.size() - 1));
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&command);
      for (int i : {0, 1, 2, 3, 20, 40, 63}) EXPECT_EQ(0xA5, bytes[i]) << "offset " << i;
    }
  }
}

TEST(DiSEqC, RefusedRecordsSendNothing) {
  struct Case {
    const char* what;
    std::int32_t length;
    std::int32_t count;
  };
  const Case cases[] = {{"count 0", 4, 0}, {"length 0", 0, 1}, {"length above 12", 13, 1}, {"negative length", -1, 1}};
  for (Road road : wine_test::kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(wine_test::RoadName(road) + ": " + c.what);
      RoadTuner tuner(road);
      const wine_test::Instance& instance = tuner.Create();
      ASSERT_TRUE(instance);
      DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, c.count);
      command.length = c.length;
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
  for (Road road : wine_test::kRoads) {
    SCOPED_TRACE(wine_test::RoadName(road));
    RoadTuner tuner(road);
    const wine_test::Instance& instance = tuner.Create();
    ASSERT_TRUE(instance);
    if (road == Road::Filter) {
      tuner.driver().SetResult(E_FAIL);
    } else {
      tuner.propertySet().SetResultFor(bdaext::TUNEREXT_DISEQC, E_FAIL);
    }
    DiSEqCCommand command = MakeCommand({0xE0, 0x10, 0x38, 0xF0}, 2);
    EXPECT_FALSE(instance.SendDiSEqC(&command));
    EXPECT_EQ(2u, Transmissions(tuner).size());
  }
}

}  // namespace
