// The probe's core over the fake tuners on each road with the shipping DLL: the trace byte for
// byte (times and idle polls masked), the verdict, every reference back, and the driver receiving
// exactly what it receives without the probe.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <regex>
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
using probe_test::Road;

const char* const kLabel = "tuner 0 \"fake\"";

// What every pin-road trace shows of detection on set A, answered or not.
std::string SetAQueries(bool answered) {
  const char* const properties[] = {"TUNEREXT_DISEQC -> set", "TUNEREXT_PROP0 -> set", "TUNEREXT_PROP1 -> get",
                                    "TUNEREXT_REMOTE_CODE -> get", "TUNEREXT_REMOTE_CONTROL -> set"};
  std::string lines;
  for (const char* property : properties) {
    std::string text = property;
    if (!answered) text = text.substr(0, text.find(' ')) + " E_NOTIMPL";
    lines += "[T] driver pin 0 QuerySupported KSPROPSETID_TunerExtA:" + text + (answered ? " S_OK" : "") + "\n";
  }
  return lines;
}

const std::string kRecord =
    "21 00 00 00 00 00 00 00 00 01 01 01 01 00 01 01 FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00";

struct RoadCase {
  Road road;
  std::string expected;
};

const std::vector<RoadCase>& RoadCases() {
  static const std::vector<RoadCase> cases = {
      {Road::PinA,
       "[T] host   BdaExt_CreateInstance2\n" + SetAQueries(true) +
           "[T] host   BdaExt_CreateInstance2 -> instance\n"
           "[T] driver pin 0 Set KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CONTROL start (01) instance 1 bytes S_OK\n"
           "[T] host   GetInfo -> true " +
           kRecord +
           "\n"
           "[T] host   SendDiSEqC E0 10 38 F0 length 4 count 2 pause 20 ms\n"
           "[T] driver pin 0 Set KSPROPSETID_TunerExtA:TUNEREXT_DISEQC E0 10 38 F0 length 4 last 0 instance 32 bytes "
           "S_OK\n"
           "[T] driver pin 0 Set KSPROPSETID_TunerExtA:TUNEREXT_DISEQC E1 10 38 F0 length 4 last 1 instance 32 bytes "
           "S_OK\n"
           "[T] host   SendDiSEqC -> true, record now E1 10 38 F0\n"
           "[T] host   BdaExt_DestroyInstance\n"
           "[T] driver pin 0 Set KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CONTROL stop (02) instance 1 bytes S_OK\n"
           "[T] host   BdaExt_DestroyInstance -> returned\n"
           "== summary ==\n"
           "road detected: pin-a\n"
           "requests by kind:\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_DISEQC              1\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_PROP0               1\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_PROP1               1\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CODE         1\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CONTROL      1\n"
           "  Set KSPROPSETID_TunerExtA:TUNEREXT_DISEQC                         2\n"
           "  Set KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CONTROL                 2\n"
           "remote polls: # (with a key: 0)\n"
           "host commands: 0\n"
           "verdict: tuner 0 \"fake\": the plug-in drives it by the pin road (KSPROPSETID_TunerExtA on input "
           "pin 0); it accepted the DiSEqC command; every reference it took on the tuner's objects was "
           "given back.\n"},
      {Road::PinB,
       "[T] host   BdaExt_CreateInstance2\n" + SetAQueries(false) +
           "[T] driver pin 0 QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_DISEQC -> set S_OK\n"
           "[T] driver pin 0 QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_PROP0 -> set S_OK\n"
           "[T] driver pin 0 QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_PROP1 -> get S_OK\n"
           "[T] driver pin 0 QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CODE -> get S_OK\n"
           "[T] driver pin 0 QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CONTROL -> set S_OK\n"
           "[T] host   BdaExt_CreateInstance2 -> instance\n"
           "[T] driver pin 0 Set KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CONTROL start (01) instance 1 bytes S_OK\n"
           "[T] host   GetInfo -> true " +
           kRecord +
           "\n"
           "[T] host   SendDiSEqC E0 10 38 F0 length 4 count 2 pause 20 ms\n"
           "[T] driver pin 0 Set KSPROPSETID_TunerExtB:TUNEREXT_DISEQC E0 10 38 F0 length 4 last 0 instance 32 bytes "
           "S_OK\n"
           "[T] driver pin 0 Set KSPROPSETID_TunerExtB:TUNEREXT_DISEQC E1 10 38 F0 length 4 last 1 instance 32 bytes "
           "S_OK\n"
           "[T] host   SendDiSEqC -> true, record now E1 10 38 F0\n"
           "[T] host   BdaExt_DestroyInstance\n"
           "[T] driver pin 0 Set KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CONTROL stop (02) instance 1 bytes S_OK\n"
           "[T] host   BdaExt_DestroyInstance -> returned\n"
           "== summary ==\n"
           "road detected: pin-b\n"
           "requests by kind:\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_DISEQC              1\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_PROP0               1\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_PROP1               1\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CODE         1\n"
           "  QuerySupported KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CONTROL      1\n"
           "  QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_DISEQC              1\n"
           "  QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_PROP0               1\n"
           "  QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_PROP1               1\n"
           "  QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CODE         1\n"
           "  QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CONTROL      1\n"
           "  Set KSPROPSETID_TunerExtB:TUNEREXT_DISEQC                         2\n"
           "  Set KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CONTROL                 2\n"
           "remote polls: # (with a key: 0)\n"
           "host commands: 0\n"
           "verdict: tuner 0 \"fake\": the plug-in drives it by the pin road (KSPROPSETID_TunerExtB on input "
           "pin 0); it accepted the DiSEqC command; every reference it took on the tuner's objects was "
           "given back.\n"},
      {Road::Filter,
       "[T] host   BdaExt_CreateInstance2\n"
       "[T] driver DeviceControl KSPROPSETID_FilterMac in 24 out 6 -> 00:18:BD:5A:18:4D S_OK\n"
       "[T] host   BdaExt_CreateInstance2 -> instance\n"
       "[T] host   GetInfo -> true " +
           kRecord +
           "\n"
           "[T] host   SendDiSEqC E0 10 38 F0 length 4 count 2 pause 20 ms\n"
           "[T] driver DeviceControl KSPROPSETID_FilterDiSEqC E0 10 38 F0 length 4 in 276 out 0 S_OK\n"
           "[T] driver DeviceControl KSPROPSETID_FilterDiSEqC E1 10 38 F0 length 4 in 276 out 0 S_OK\n"
           "[T] host   SendDiSEqC -> true, record now E1 10 38 F0\n"
           "[T] host   BdaExt_DestroyInstance\n"
           "[T] host   BdaExt_DestroyInstance -> returned\n"
           "== summary ==\n"
           "road detected: filter\n"
           "requests by kind:\n"
           "  DeviceControl KSPROPSETID_FilterDiSEqC                            2\n"
           "  DeviceControl KSPROPSETID_FilterMac                               1\n"
           "remote polls: # (with a key: 0)\n"
           "host commands: 0\n"
           "verdict: tuner 0 \"fake\": the plug-in drives it by the filter road (the filter's kernel "
           "handle), the device known by its MAC address 00:18:BD:5A:18:4D; it accepted the DiSEqC command; "
           "every reference it took on the tuner's objects was given back.\n"},
  };
  return cases;
}

tools::Road ToolsRoad(Road road) {
  switch (road) {
    case Road::PinA:
      return tools::Road::PinA;
    case Road::PinB:
      return tools::Road::PinB;
    case Road::Filter:
      break;
  }
  return tools::Road::Filter;
}

probe::HostActions SwitchToLnb1() {
  probe::HostActions actions;
  actions.diseqc = probe::DiSEqCRequest{{0xE0, 0x10, 0x38, 0xF0}, 2, 20};
  return actions;
}

probe::TunerResult Probe(const probe::ProbedPlugin& plugin, FakeTuner& tuner, const probe::HostActions& actions,
                         CapturedTrace& captured) {
  captured.trace().Start();
  return probe::ProbeTuner(plugin, tuner.filter(), actions, kLabel, captured.trace());
}

TEST(ProbeTrace, EachRoadByteForByte) {
  auto plugin = probe_test::LoadShipped();
  ASSERT_TRUE(plugin);
  for (const RoadCase& c : RoadCases()) {
    SCOPED_TRACE(fakes::RoadName(c.road));
    FakeTuner tuner(c.road);
    CapturedTrace captured;
    const probe::TunerResult result = Probe(*plugin, tuner, SwitchToLnb1(), captured);
    // The unmasked trace, for whoever reads the test's output.
    std::printf("---- %s ----\n%s", fakes::RoadName(c.road).c_str(), captured.text().c_str());
    EXPECT_EQ(c.expected, captured.Masked());
    EXPECT_TRUE(result.driven);
    EXPECT_EQ(ToolsRoad(c.road), result.road);
    if (c.road != Road::Filter) {
      EXPECT_EQ(0, result.pin);
    }
    EXPECT_EQ(true, result.diseqcAccepted);
    EXPECT_TRUE(result.referencesBack());
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

TEST(ProbeTrace, FilterRoadByIdentityIsSaid) {
  auto plugin = probe_test::LoadShipped();
  ASSERT_TRUE(plugin);
  FakeTuner tuner(Road::Filter);
  tuner.driver().SetMac({0x00, 0x18, 0xBD, 0x00, 0x00, 0x01});
  tuner.driver().SetIdentity(0x9022, 0xD650, 2);
  CapturedTrace captured;
  const probe::TunerResult result = Probe(*plugin, tuner, {}, captured);
  EXPECT_TRUE(result.driven);
  EXPECT_EQ(tools::Property::FilterDeviceId, result.identifiedBy);
  EXPECT_EQ(
      "tuner 0 \"fake\": the plug-in drives it by the filter road (the filter's kernel handle), the device known by "
      "its vendor 0x00009022, product 0x0000D650 and variant 2; every reference it took on the tuner's objects was "
      "given back.",
      result.verdict);
  const std::string masked = captured.Masked();
  EXPECT_NE(std::string::npos,
            masked.find("[T] driver DeviceControl KSPROPSETID_FilterDeviceId in 24 out 12 -> vendor 0x00009022 "
                        "product 0x0000D650 variant 2 S_OK\n[T] host   BdaExt_CreateInstance2 -> instance\n"));
  EXPECT_TRUE(tuner.refsAtStart());
}

// The requests as the fakes recorded them, without times: what the driver received, in order on
// the host's thread and on the plug-in's worker each (the two may interleave either way).
struct Received {
  using PinRequest = std::tuple<bool, int, std::string, DWORD, Bytes, Bytes, DWORD, bool>;
  using DeviceRequest = std::tuple<bool, ULONG, Bytes, Bytes, ULONG, bool, bool>;
  std::vector<PinRequest> pin;
  std::vector<DeviceRequest> filter;
  bool operator==(const Received& other) const { return pin == other.pin && filter == other.filter; }
};

Received ReceivedBy(FakeTuner& tuner) {
  const std::thread::id host = std::this_thread::get_id();
  Received received;
  if (tuner.road() == Road::Filter) {
    for (const fakes::DeviceRequest& r : tuner.driver().requests()) {
      // Remote polls depend on timing; every other request must match.
      if (r.set() == bdaext::KSPROPSETID_FilterRemote) continue;
      received.filter.emplace_back(r.thread == host, r.ioControl, r.input, r.outputBefore, r.outputLength, r.outputNull,
                                   r.bytesReturnedZero);
    }
  } else {
    for (const fakes::PropertyRequest& r : tuner.propertySet().requests()) {
      if (r.id == bdaext::TUNEREXT_REMOTE_CODE && r.kind == fakes::PropertyRequest::Kind::Get) continue;
      received.pin.emplace_back(r.thread == host, static_cast<int>(r.kind), tools::GuidText(r.set), r.id, r.instance,
                                r.value, r.valueLength, r.sameBuffer);
    }
  }
  std::stable_sort(received.pin.begin(), received.pin.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
  std::stable_sort(received.filter.begin(), received.filter.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
  return received;
}

TEST(ProbeTrace, TheDriverReceivesWhatItReceivesWithoutTheProbe) {
  const probe::DiSEqCRequest command{{0xE0, 0x31, 0x6E, 0xD3, 0x20}, 3, 5};
  for (Road road : fakes::kRoads) {
    SCOPED_TRACE(fakes::RoadName(road));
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
      probe::HostActions actions;
      actions.diseqc = command;
      EXPECT_TRUE(Probe(*plugin, probed, actions, captured).driven);
    }
    const Received expected = ReceivedBy(direct);
    EXPECT_FALSE(expected.pin.empty() && expected.filter.empty());
    EXPECT_TRUE(expected == ReceivedBy(probed));
    EXPECT_TRUE(direct.refsAtStart());
    EXPECT_TRUE(probed.refsAtStart());
  }
}

TEST(ProbeTrace, AForeignFilterIsRefusedAndTheVerdictSaysWhy) {
  // An input pin that knows neither set, an input pin that knows set A with a wrong support, an
  // output pin, and a kernel handle with another vendor's MAC and identity.
  fakes::FakePropertySet unknowing;
  fakes::FakePropertySet almost;
  almost.SupportTunerExt(bdaext::KSPROPSETID_TunerExtA);
  almost.SetSupport(bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_PROP1,
                    KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
  fakes::FakePin input0(PINDIR_INPUT, &unknowing);
  fakes::FakePin input1(PINDIR_INPUT, &almost);
  fakes::FakePin output(PINDIR_OUTPUT, &unknowing);
  fakes::FakeFilterDriver driver;
  driver.SetMac({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
  driver.SetIdentity(0x1234, 0x5678, 2);
  fakes::DeviceHandle handle(&driver);
  fakes::FakeKsObject ksObject(handle.get());
  fakes::FakeFilter filter;
  filter.AddPin(&input0);
  filter.AddPin(&input1);
  filter.AddPin(&output);
  filter.SetKsObject(&ksObject);

  auto plugin = probe_test::LoadShipped();
  ASSERT_TRUE(plugin);
  CapturedTrace captured;
  captured.trace().Start();
  const probe::TunerResult result = probe::ProbeTuner(*plugin, &filter, {}, kLabel, captured.trace());
  EXPECT_FALSE(result.driven);
  EXPECT_EQ(
      "tuner 0 \"fake\": the plug-in does not drive it: input pin 0 knows neither KSPROPSETID_TunerExtA nor "
      "KSPROPSETID_TunerExtB; input pin 1 answers KSPROPSETID_TunerExtA with TUNEREXT_PROP1 get+set where get is "
      "needed; on the filter's kernel handle its MAC address 00:11:22:33:44:55 is not one of this vendor's and its "
      "identity (vendor 0x00001234, product 0x00005678, variant 2) is not this vendor's device; every reference it "
      "took on the tuner's objects was given back.",
      result.verdict);
  const std::string masked = captured.Masked();
  EXPECT_NE(std::string::npos, masked.find("\nroad detected: none (no instance)\n"));
  EXPECT_NE(std::string::npos, masked.find("[T] host   BdaExt_CreateInstance2 -> null (refused)\n"));
  for (const fakes::RefCounted* fake : std::initializer_list<const fakes::RefCounted*>{
           &unknowing, &almost, &input0, &input1, &output, &ksObject, &filter}) {
    EXPECT_EQ(fakes::kTestReference, fake->refs());
    EXPECT_FALSE(fake->overReleased());
  }
  EXPECT_TRUE(handle.isOpen());
}

TEST(ProbeTrace, TheRemotesCommandsArriveWithTheirTimes) {
  auto plugin = probe_test::LoadShipped();
  ASSERT_TRUE(plugin);
  for (Road road : {Road::PinA, Road::Filter}) {
    SCOPED_TRACE(fakes::RoadName(road));
    FakeTuner tuner(road);
    if (road == Road::Filter) {
      tuner.driver().ScriptRemote({0x09, 0xFF, 0x4A});
    } else {
      tuner.propertySet().ScriptRemote({{S_OK, 0x09}, {S_OK, 0xFFFF}, {S_OK, 0x4A}});
    }
    probe::HostActions actions;
    actions.remote = std::chrono::milliseconds(700);
    CapturedTrace captured;
    const probe::TunerResult result = Probe(*plugin, tuner, actions, captured);
    EXPECT_EQ(2, result.commands);
    EXPECT_TRUE(result.listenedInFull);
    const std::regex command(R"re(^\[ *[0-9]+\.[0-9] ms\] plugin OnCommand "(VOL\+|ChannelList)"$)re");
    std::vector<std::string> commands;
    for (const std::string& line : captured.lines()) {
      std::smatch match;
      if (std::regex_match(line, match, command)) commands.push_back(match[1]);
    }
    EXPECT_EQ((std::vector<std::string>{"VOL+", "ChannelList"}), commands);
    EXPECT_NE(std::string::npos, captured.text().find("host commands: 2 \"VOL+\" x1, \"ChannelList\" x1\n"));
    EXPECT_NE(std::string::npos,
              captured.Masked().find("[T] host   listening to the remote for 0.7 s: press its keys now\n"));
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

TEST(ProbeTrace, AnInterruptEndsTheListeningAndStillDestroys) {
  auto plugin = probe_test::LoadShipped();
  ASSERT_TRUE(plugin);
  FakeTuner tuner(Road::PinB);
  HANDLE interrupt = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  probe::HostActions actions;
  actions.remote = std::chrono::seconds(60);
  actions.interrupt = interrupt;
  CapturedTrace captured;
  const probe::TunerResult result = Probe(*plugin, tuner, actions, captured);
  CloseHandle(interrupt);
  EXPECT_FALSE(result.listenedInFull);
  EXPECT_NE(std::string::npos,
            captured.Masked().find("[T] host   listening -> interrupted\n[T] host   BdaExt_DestroyInstance\n"
                                   "[T] driver pin 0 Set KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CONTROL stop (02) "
                                   "instance 1 bytes S_OK\n"));
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST(ProbeTrace, ARefusedCommandIsSaid) {
  auto plugin = probe_test::LoadShipped();
  ASSERT_TRUE(plugin);
  FakeTuner tuner(Road::PinA);
  tuner.propertySet().SetResultFor(bdaext::TUNEREXT_DISEQC, E_FAIL);
  CapturedTrace captured;
  const probe::TunerResult result = Probe(*plugin, tuner, SwitchToLnb1(), captured);
  EXPECT_EQ(false, result.diseqcAccepted);
  EXPECT_NE(std::string::npos, result.verdict.find("; it refused the DiSEqC command (SendDiSEqC returned false);"));
  EXPECT_NE(std::string::npos, captured.text().find("Set KSPROPSETID_TunerExtA:TUNEREXT_DISEQC"
                                                    "                         2 (2 failed)\n"));
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST(ProbeTrace, JsonLinesCarryTheEventsTheSummaryAndTheVerdict) {
  auto plugin = probe_test::LoadShipped();
  ASSERT_TRUE(plugin);
  FakeTuner tuner(Road::Filter);
  CapturedTrace captured(tools::Trace::Format::Json);
  Probe(*plugin, tuner, SwitchToLnb1(), captured);
  std::vector<nlohmann::json> lines;
  for (const std::string& line : captured.lines()) lines.push_back(nlohmann::json::parse(line));
  ASSERT_GE(lines.size(), 3u);
  const nlohmann::json& mac = lines[1];
  EXPECT_EQ("driver", mac["source"]);
  EXPECT_EQ("DeviceControl", mac["event"]);
  EXPECT_EQ("KSPROPSETID_FilterMac", mac["set"]);
  EXPECT_EQ("00:18:BD:5A:18:4D", mac["mac"]);
  EXPECT_EQ("S_OK", mac["result"]);
  EXPECT_TRUE(mac["ms"].is_number());
  const nlohmann::json& summary = lines[lines.size() - 2];
  EXPECT_EQ("summary", summary["event"]);
  EXPECT_EQ("filter", summary["road"]);
  EXPECT_EQ(2, summary["requests"]["DeviceControl KSPROPSETID_FilterDiSEqC"]["requests"]);
  const nlohmann::json& verdict = lines.back();
  EXPECT_EQ("verdict", verdict["event"]);
  EXPECT_EQ(true, verdict["drives"]);
  EXPECT_EQ("filter", verdict["road"]);
  EXPECT_EQ("mac", verdict["identifiedBy"]);
  EXPECT_EQ(true, verdict["diseqcAccepted"]);
  EXPECT_EQ(true, verdict["referencesBack"]);
  EXPECT_EQ(verdict["filterReferences"]["before"], verdict["filterReferences"]["after"]);
  EXPECT_TRUE(tuner.refsAtStart());
}

}  // namespace
