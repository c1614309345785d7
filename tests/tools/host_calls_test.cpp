// The host's calls into the plug-in (tools/host_calls): each made once, by the instance's own vtable
// or by slot; traced as a call and its return (a refusal marked) with the return told from the call
// in the JSON lines too; put on record from the time the host made it, with what it gave and got
// back; what the caller does around a call running just before the plug-in is called and just after
// it returned, ahead of the return's line. A silent trace gets no line, the record still all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/host_calls_plugin.h"
#include "tools/host_calls/host_calls.h"
#include "tools/host_calls/host_events.h"

namespace {

using tools::HostAction;
using tools::HostCalls;
using tools::InstanceCalls;
using namespace host_calls_plugin;

struct Recorded {
  double calledMs;
  HostAction action;
};

class HostCallsTest : public ::testing::TestWithParam<InstanceCalls> {
 protected:
  void SetUp() override {
    g_happened.clear();
    g_nowMs = 100;
    g_instance = &instance_;
    g_refuse = false;
    g_offlineInfo = true;
  }
  void TearDown() override { g_instance = nullptr; }

  // The calls over a trace in `format` (or a silent one), every line and record into g_happened.
  HostCalls Calls(tools::Trace::Format format = tools::Trace::Format::Text, bool silent = false) {
    trace_ = silent ? std::make_unique<tools::Trace>(tools::Trace::LineSink{}, format)
                    : std::make_unique<tools::Trace>(
                          [](const std::string& line) { g_happened.push_back("line " + line); }, format);
    trace_->SetClock([] { return g_nowMs; });
    return HostCalls(
        exports_, *trace_,
        [this](double calledMs, const HostAction& action) {
          g_happened.push_back(std::string("record ") + tools::HostActionName(action.kind));
          records_.push_back({calledMs, action});
        },
        GetParam());
  }

  FakeInstance instance_;
  plugin_loader::PluginExports exports_{&Create, &Destroy, &OfflineInfo, "plugin.dll"};
  std::unique_ptr<tools::Trace> trace_;
  std::vector<Recorded> records_;
  NoCallback callback_;
};

std::string Line(double ms, const std::string& source, const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof(stamp), "[%10.1f ms] %-6s ", ms, source.c_str());
  return std::string("line ") + stamp + text;
}

const std::string kRecord =
    "21 00 00 00 00 00 00 00 00 01 01 01 01 00 01 01 FF FF FF FF 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00";

TEST_P(HostCallsTest, EachCallIsTracedAndRecordedFromWhenTheHostMadeIt) {
  HostCalls calls = Calls();
  EXPECT_TRUE(calls.OfflineInfo());
  bdaext::IBdaExtInterface* instance = calls.Create(&callback_, nullptr);
  ASSERT_EQ(instance, &instance_);
  EXPECT_TRUE(calls.GetInfo(instance));
  EXPECT_TRUE(calls.SendDiSEqC(instance, {0xE0, 0x10, 0x38, 0xF0}, 4, 2, 20, "a note"));
  calls.Command("VOL+");
  calls.Destroy(instance);

  const std::vector<std::string> expected = {
      "plugin offlineInfo",
      Line(105, "host", "BdaExt_GetOfflineInfo -> true " + kRecord),
      "record offlineInfo",
      Line(105, "host", "BdaExt_CreateInstance2"),
      "plugin create",
      Line(110, "host", "BdaExt_CreateInstance2 -> instance"),
      "record create",
      "plugin GetInfo",
      Line(115, "host", "GetInfo -> true " + kRecord),
      "record getInfo",
      Line(115, "host",
           "SendDiSEqC E0 10 38 F0 length 4 count 2 pause 20 ms  committed switch: LNB 1, vertical, low band; a note"),
      "plugin SendDiSEqC length 4 count 2 pause 20",
      Line(120, "host", "SendDiSEqC -> true, record now E1 10 38 F0"),
      "record diseqc",
      Line(120, "plugin", "OnCommand \"VOL+\""),
      "record command",
      Line(120, "host", "BdaExt_DestroyInstance"),
      "plugin destroy",
      Line(125, "host", "BdaExt_DestroyInstance -> returned"),
      "record destroy",
  };
  EXPECT_EQ(g_happened, expected);

  // Each from the time the host called, not when the call returned.
  ASSERT_EQ(records_.size(), 6u);
  const double calledAt[] = {100, 105, 110, 115, 120, 120};
  for (std::size_t i = 0; i < records_.size(); ++i) EXPECT_EQ(records_[i].calledMs, calledAt[i]) << i;

  const bdaext::BdaExtInfo info = bdaext::kPluginInfo;
  const auto* infoBytes = reinterpret_cast<const std::uint8_t*>(&info);
  const std::vector<std::uint8_t> record(infoBytes, infoBytes + sizeof(info));
  EXPECT_EQ(records_[0].action, tools::InfoAction(HostAction::Kind::OfflineInfo, true, info));
  EXPECT_EQ(records_[1].action.kind, HostAction::Kind::Create);
  EXPECT_TRUE(records_[1].action.callback);
  EXPECT_TRUE(records_[1].action.result);
  EXPECT_EQ(records_[2].action.record, record);
  const HostAction& diseqc = records_[3].action;
  EXPECT_EQ(diseqc.bytes, (std::vector<std::uint8_t>{0xE0, 0x10, 0x38, 0xF0}));
  EXPECT_EQ(diseqc.after, (std::vector<std::uint8_t>{0xE1, 0x10, 0x38, 0xF0}));
  EXPECT_EQ(diseqc.length, 4);
  EXPECT_EQ(diseqc.count, 2);
  EXPECT_EQ(diseqc.pauseMs, 20);
  EXPECT_TRUE(diseqc.result);
  EXPECT_EQ(records_[4].action, tools::CommandAction("VOL+"));
  EXPECT_EQ(records_[5].action.kind, HostAction::Kind::Destroy);
}

// --check quotes each recorded action in the words its trace lines have: the call and its return on
// one line, without the DiSEqC message's words and the composer's note, which the bytes carry.
TEST_P(HostCallsTest, EachRecordIsQuotedInTheTracesWords) {
  HostCalls calls = Calls();
  calls.OfflineInfo();
  bdaext::IBdaExtInterface* instance = calls.Create(&callback_, nullptr);
  calls.GetInfo(instance);
  calls.SendDiSEqC(instance, {0xE0, 0x10, 0x38, 0xF0}, 4, 2, 20, "a note");
  calls.Command("VOL+");
  calls.Destroy(instance);
  g_refuse = true;
  calls.Create(&callback_, nullptr);

  const std::vector<std::string> expected = {
      "BdaExt_GetOfflineInfo -> true " + kRecord,
      "BdaExt_CreateInstance2 -> instance",
      "GetInfo -> true " + kRecord,
      "SendDiSEqC E0 10 38 F0 length 4 count 2 pause 20 ms -> true, record now E1 10 38 F0",
      "OnCommand \"VOL+\"",
      "BdaExt_DestroyInstance",
      "BdaExt_CreateInstance2 -> null",
  };
  ASSERT_EQ(records_.size(), expected.size());
  for (std::size_t i = 0; i < records_.size(); ++i) EXPECT_EQ(tools::HostActionWords(records_[i].action), expected[i]);
}

TEST_P(HostCallsTest, RefusalsAreMarkedAndRecorded) {
  HostCalls calls = Calls();
  g_offlineInfo = false;
  EXPECT_FALSE(calls.OfflineInfo());
  instance_.getInfo = false;
  EXPECT_FALSE(calls.GetInfo(&instance_));
  instance_.sendDiSEqC = false;
  EXPECT_FALSE(calls.SendDiSEqC(&instance_, {0xE0, 0x10, 0x38, 0xF0}, 4, 1, 0));
  g_refuse = true;
  EXPECT_EQ(calls.Create(nullptr, nullptr), nullptr);
  calls.Command(nullptr);

  const std::vector<std::string> lines = {
      Line(105, "host", "BdaExt_GetOfflineInfo -> false " + kRecord),
      Line(110, "host", "GetInfo -> false " + kRecord),
      Line(115, "host", "SendDiSEqC -> false, record now E1 10 38 F0"),
      Line(115, "host", "BdaExt_CreateInstance2 (no callback)"),
      Line(120, "host", "BdaExt_CreateInstance2 -> null (refused)"),
      Line(120, "plugin", "OnCommand \"(null)\""),
  };
  std::vector<std::string> returns;
  for (const std::string& line : g_happened) {
    if (line.find("->") != std::string::npos || line.find("(no callback)") != std::string::npos ||
        line.find("OnCommand") != std::string::npos) {
      returns.push_back(line);
    }
  }
  EXPECT_EQ(returns, lines);
  EXPECT_NE(std::find(g_happened.begin(), g_happened.end(), "plugin create without callback"), g_happened.end());

  ASSERT_EQ(records_.size(), 5u);
  EXPECT_FALSE(records_[0].action.result);
  EXPECT_FALSE(records_[1].action.result);
  EXPECT_FALSE(records_[2].action.result);
  EXPECT_FALSE(records_[3].action.callback);
  EXPECT_FALSE(records_[3].action.result);
  EXPECT_EQ(records_[4].action.name, "");
}

// What the caller does around creation and destruction (a gate closed, the road taken, a gate
// marked) comes just before the plug-in's call and just after it, before its return is traced.
TEST_P(HostCallsTest, TheCallersStepsComeRightAroundThePluginsCall) {
  HostCalls calls = Calls();
  calls.Create(&callback_, nullptr, {[] { g_happened.push_back("before"); }, [] { g_happened.push_back("after"); }});
  calls.Destroy(&instance_, {[] { g_happened.push_back("before"); }, [] { g_happened.push_back("after"); }});
  const std::vector<std::string> expected = {
      Line(100, "host", "BdaExt_CreateInstance2"),
      "before",
      "plugin create",
      "after",
      Line(105, "host", "BdaExt_CreateInstance2 -> instance"),
      "record create",
      Line(105, "host", "BdaExt_DestroyInstance"),
      "before",
      "plugin destroy",
      "after",
      Line(110, "host", "BdaExt_DestroyInstance -> returned"),
      "record destroy",
  };
  EXPECT_EQ(g_happened, expected);
}

// The record holds at most 12 message bytes; the length field goes as the caller gave it.
TEST_P(HostCallsTest, ADiSEqCMessageLongerThanTheRecordGoesInAsFarAsItHolds) {
  HostCalls calls = Calls();
  const std::vector<std::uint8_t> bytes = {0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  calls.SendDiSEqC(&instance_, bytes, 14, 1, 0);
  ASSERT_EQ(records_.size(), 1u);
  EXPECT_EQ(records_[0].action.bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12));
  EXPECT_EQ(records_[0].action.length, 14);
  EXPECT_EQ(records_[0].action.after.size(), 12u);
  EXPECT_EQ(records_[0].action.after[0], 0xE1);
  EXPECT_NE(g_happened.front().find("SendDiSEqC E0 01 02 03 04 05 06 07 08 09 0A 0B length 14"), std::string::npos)
      << g_happened.front();
}

// In the JSON lines each call's return is told from the call by its fields, the destruction's too.
TEST_P(HostCallsTest, EachReturnIsToldFromItsCallInTheJsonLines) {
  HostCalls calls = Calls(tools::Trace::Format::Json);
  calls.Create(&callback_, nullptr);
  calls.SendDiSEqC(&instance_, {0xE0, 0x10, 0x38, 0xF0}, 4, 1, 0);
  calls.Destroy(&instance_);
  std::vector<nlohmann::json> lines;
  for (const std::string& line : g_happened) {
    if (line.rfind("line ", 0) == 0) lines.push_back(nlohmann::json::parse(line.substr(5)));
  }
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    nlohmann::json call = lines[i];
    nlohmann::json returned = lines[i + 1];
    EXPECT_EQ(call["event"], returned["event"]);
    call.erase("ms");
    returned.erase("ms");
    EXPECT_NE(call, returned) << call.dump();
  }
  EXPECT_EQ(
      lines[5],
      (nlohmann::json{{"event", "BdaExt_DestroyInstance"}, {"ms", 115.0}, {"returned", nullptr}, {"source", "host"}}));
  EXPECT_FALSE(lines[4].contains("returned"));
}

TEST_P(HostCallsTest, ASilentTraceGetsNoLineAndTheRecordAll) {
  HostCalls calls = Calls(tools::Trace::Format::Text, true);
  calls.OfflineInfo();
  calls.Create(&callback_, nullptr);
  calls.GetInfo(&instance_);
  calls.SendDiSEqC(&instance_, {0xE0, 0x10, 0x38, 0xF0}, 4, 1, 0);
  calls.Command("OK");
  calls.Destroy(&instance_);
  const std::vector<std::string> expected = {
      "plugin offlineInfo",
      "record offlineInfo",
      "plugin create",
      "record create",
      "plugin GetInfo",
      "record getInfo",
      "plugin SendDiSEqC length 4 count 1 pause 0",
      "record diseqc",
      "record command",
      "plugin destroy",
      "record destroy",
  };
  EXPECT_EQ(g_happened, expected);
}

INSTANTIATE_TEST_SUITE_P(ByEitherWay, HostCallsTest, ::testing::Values(InstanceCalls::Virtual, InstanceCalls::BySlot),
                         [](const ::testing::TestParamInfo<InstanceCalls>& info) {
                           return info.param == InstanceCalls::Virtual ? "ThroughTheVtable" : "BySlot";
                         });

}  // namespace
