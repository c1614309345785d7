// The probe is transparent to the driver: with the probe between them, the driver on each road
// receives exactly the requests it receives from the shipping DLL without the probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fakes/fake_host.h"
#include "probe_fixture.h"
#include "windows/plugin_dll.h"

namespace {

using fakes::Bytes;
using probe_test::CapturedTrace;
using probe_test::FakeTuner;
using probe_test::kLabel;
using probe_test::Road;

// The requests as the fakes recorded them, without times: what the driver received, in order on
// the host's thread and on the plug-in's worker each (the two may interleave either way).
struct Received {
  using PinRequest = std::tuple<bool, int, std::string, DWORD, Bytes, Bytes, DWORD, bool>;
  using FilterRequest = std::tuple<bool, ULONG, Bytes, Bytes, ULONG, bool, bool>;
  std::vector<PinRequest> pin;
  std::vector<FilterRequest> filter;
  bool operator==(const Received& other) const { return pin == other.pin && filter == other.filter; }
};

Received ReceivedBy(FakeTuner& tuner) {
  const std::thread::id host = std::this_thread::get_id();
  Received received;
  if (tuner.road() == Road::Filter) {
    for (const fakes::ReceivedRequest& r : tuner.driver().requests()) {
      // Remote polls depend on timing; every other request must match.
      if (r.set == bdaext::KSPROPSETID_FilterRemote) continue;
      received.filter.emplace_back(r.thread == host, r.ioControl, r.sent, r.before, r.length, r.bufferNull,
                                   r.bytesReturnedZero);
    }
  } else {
    for (const fakes::ReceivedRequest& r : tuner.propertySet().requests()) {
      if (r.id == bdaext::TUNEREXT_REMOTE_CODE && r.kind == tools::DriverRequest::Kind::Get) continue;
      // A Get's value buffer as it came to the driver, as a Set's value.
      const Bytes& value = r.kind == tools::DriverRequest::Kind::Get ? r.before : r.sent;
      received.pin.emplace_back(r.thread == host, static_cast<int>(r.kind), tools::GuidText(r.set), r.id, r.instance,
                                value, r.length, r.sameBuffer);
    }
  }
  std::stable_sort(received.pin.begin(), received.pin.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
  std::stable_sort(received.filter.begin(), received.filter.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
  return received;
}

TEST(ProbeRequests, TheDriverReceivesWhatItReceivesWithoutTheProbe) {
  const probe_run::DiSEqCRequest command{{0xE0, 0x31, 0x6E, 0xD3, 0x20}, 3, 5, ""};
  for (Road road : tools::kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    FakeTuner direct(road);
    {
      fakes::FakeHost host;
      wine_test::Instance instance(&host, direct.filter());
      ASSERT_TRUE(instance);
      bdaext::DiSEqCCommand record{};
      std::copy(command.bytes.begin(), command.bytes.end(), record.message);
      record.length = static_cast<std::int32_t>(command.bytes.size());
      record.count = command.count;
      record.pauseMs = command.pauseMs;
      EXPECT_TRUE(instance.SendDiSEqC(&record));
    }
    FakeTuner probed(road);
    {
      auto plugin = probe_test::LoadShipped();
      ASSERT_TRUE(plugin);
      CapturedTrace captured;
      probe_run::HostActions actions;
      actions.diseqc = command;
      captured.trace().Start();
      EXPECT_TRUE(probe_run::ProbeTuner(*plugin, probed.filter(), actions, kLabel, captured.trace()).driven);
    }
    const Received expected = ReceivedBy(direct);
    EXPECT_FALSE(expected.pin.empty() && expected.filter.empty());
    EXPECT_TRUE(expected == ReceivedBy(probed));
    EXPECT_TRUE(direct.refsAtStart());
    EXPECT_TRUE(probed.refsAtStart());
  }
}

}  // namespace
