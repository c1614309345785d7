// The text trace's folding of idle remote polls (tools/trace/trace.h): polls in a row whose lines are
// the same become one line with the first one's time and a count; a poll whose line differs in any
// part (the pin, the set, the code, the short mark, the layout, the ioctl) starts a line of its own,
// and so does anything else between them. The observer sees the folded lines in either format,
// while the JSON lines stay one per poll. Whether a poll is idle, asked without decoding it (as the
// recording asks), is what its decoding says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/property_sets.h"
#include "tools/request_words/request_decoding.h"
#include "tools/trace/request_event.h"
#include "tools/trace/trace.h"

namespace {

using tools::DriverRequest;
using tools::Event;
using tools::Trace;

// One poll's parts, decoded as the trace decodes them, or only asked whether the poll is idle.
struct PinPoll {
  int pin = 0;
  GUID set = bdaext::KSPROPSETID_TunerExtA;
  std::uint32_t code = bdaext::kTunerExtNoKey;
  DWORD bytesReturned = sizeof(bdaext::TunerExtRemoteValue);
  HRESULT result = S_OK;

  Event Decoded() const { return tools::RequestEvent(Request()); }
  bool Idle() const { return tools::IsIdleRead(Request()); }

 private:
  DriverRequest Request() const {
    const bdaext::TunerExtRemoteValue value{0, code};
    DriverRequest request =
        tools::PinRequest(DriverRequest::Kind::Get, pin, set, bdaext::TUNEREXT_REMOTE_CODE, 32, &value, sizeof(value));
    request.result = result;
    request.bytesReturned = bytesReturned;
    return request;
  }
};

struct FilterPoll {
  ULONG ioControl = IOCTL_KS_PROPERTY;
  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  ULONG inputLength = sizeof(bdaext::FilterRequestHeader);
  bdaext::FilterRemoteCode code = bdaext::kFilterRemoteNoKey;
  ULONG bytesReturned = sizeof(bdaext::FilterRemoteCode);
  HRESULT result = S_OK;
  GUID set = bdaext::KSPROPSETID_FilterRemote;

  Event Decoded() const { return tools::RequestEvent(Request()); }
  bool Idle() const { return tools::IsIdleRead(Request()); }

 private:
  DriverRequest Request() const {
    std::uint8_t input[32] = {};
    const bdaext::FilterRequestHeader header{set, id, flags};
    std::memcpy(input, &header, sizeof(header));
    DriverRequest request = tools::DeviceControlRequest(ioControl, input, inputLength, &code, sizeof(code));
    request.result = result;
    request.bytesReturned = bytesReturned;
    return request;
  }
};

// Every line the trace writes, and what its observer is told.
class Written : public tools::TraceObserver {
 public:
  void Traced(const tools::TracedEvent& traced) override { seen.push_back(traced); }
  void Remark(const std::string&, const nlohmann::json&) override {}

  std::vector<std::string> lines;
  std::vector<tools::TracedEvent> seen;
};

// Emits each event 10 ms after the one before, from 100 ms, and ends the trace with a line of its own.
Written Emitted(const std::vector<Event>& events, Trace::Format format = Trace::Format::Text) {
  Written written;
  double now = 100;
  Trace trace([&written](const std::string& line) { written.lines.push_back(line); }, format);
  trace.SetClock([&now] { return now; });
  trace.Observe(&written);
  for (const Event& event : events) {
    trace.Emit(event);
    now += 10;
  }
  trace.Line("end", {{"event", "end"}});
  trace.Observe(nullptr);
  return written;
}

TEST(TraceFolding, IdlePollsWhoseLinesDifferInAnyPartAreNotFolded) {
  PinPoll otherPin;
  otherPin.pin = 1;
  PinPoll unknownPin;
  unknownPin.pin = tools::kUnknownPin;
  PinPoll otherSet;
  otherSet.set = bdaext::KSPROPSETID_TunerExtB;
  PinPoll shortPin;
  shortPin.bytesReturned = 4;
  PinPoll shorterPin;
  shorterPin.bytesReturned = 0;
  FilterPoll otherCode;
  otherCode.code = bdaext::kFilterRemoteNoKeyAlt;
  FilterPoll shortFilter;
  shortFilter.bytesReturned = 2;
  FilterPoll longerInput;
  longerInput.inputLength = 32;
  FilterPoll otherId;
  otherId.id = 1;
  FilterPoll otherFlags;
  otherFlags.flags = 2;
  FilterPoll otherIoctl;
  otherIoctl.ioControl = 0x002F0007;
  struct Case {
    const char* part;
    Event first;
    Event second;
  };
  const Case cases[] = {
      {"pin", PinPoll{}.Decoded(), otherPin.Decoded()},
      {"pin not known", PinPoll{}.Decoded(), unknownPin.Decoded()},
      {"set", PinPoll{}.Decoded(), otherSet.Decoded()},
      {"short mark, pin road", PinPoll{}.Decoded(), shortPin.Decoded()},
      {"bytes returned, pin road", shortPin.Decoded(), shorterPin.Decoded()},
      {"code", FilterPoll{}.Decoded(), otherCode.Decoded()},
      {"short mark, filter road", FilterPoll{}.Decoded(), shortFilter.Decoded()},
      {"layout", FilterPoll{}.Decoded(), longerInput.Decoded()},
      {"Id", FilterPoll{}.Decoded(), otherId.Decoded()},
      {"Flags", FilterPoll{}.Decoded(), otherFlags.Decoded()},
      {"ioctl", FilterPoll{}.Decoded(), otherIoctl.Decoded()},
      {"road", PinPoll{}.Decoded(), FilterPoll{}.Decoded()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.first.meaning.idle && c.second.meaning.idle) << c.part << ": both polls are idle ones";
    ASSERT_NE(c.first.text, c.second.text) << c.part;
    const Written written = Emitted({c.first, c.first, c.second, c.second, c.first});
    const std::vector<std::string> expected = {
        "[     100.0 ms] driver " + c.first.text + " (x2)",
        "[     120.0 ms] driver " + c.second.text + " (x2)",
        "[     140.0 ms] driver " + c.first.text,
        "end",
    };
    EXPECT_EQ(written.lines, expected) << c.part;
  }
}

TEST(TraceFolding, APollThatIsNotIdleOrALineBetweenEndsTheFold) {
  PinPoll key;
  key.code = 9;
  PinPoll failed;
  failed.result = E_FAIL;
  const Event idle = PinPoll{}.Decoded();
  for (const PinPoll& between : {key, failed}) {
    const Event other = between.Decoded();
    ASSERT_FALSE(other.meaning.idle);
    const Written written = Emitted({idle, idle, other, other, idle});
    const std::vector<std::string> expected = {
        "[     100.0 ms] driver " + idle.text + " (x2)",
        "[     120.0 ms] driver " + other.text,
        "[     130.0 ms] driver " + other.text,
        "[     140.0 ms] driver " + idle.text,
        "end",
    };
    EXPECT_EQ(written.lines, expected) << other.text;
  }
}

TEST(TraceFolding, TheObserverSeesTheFoldedLineWithItsFirstAndLastTimesInEitherFormat) {
  const Event idle = FilterPoll{}.Decoded();
  for (const Trace::Format format : {Trace::Format::Text, Trace::Format::Json}) {
    const Written written = Emitted({idle, idle, idle}, format);
    ASSERT_EQ(written.seen.size(), 1U);
    const tools::TracedEvent& folded = written.seen.front();
    EXPECT_EQ(folded.ms, 100);
    EXPECT_EQ(folded.lastMs, 120);
    EXPECT_EQ(folded.repeats, 3);
    EXPECT_EQ(folded.line, "[     100.0 ms] driver " + idle.text + " (x3)");
  }
  // The JSON lines: one a poll, with its own time, and the trace's own line.
  const Written json = Emitted({idle, idle, idle}, Trace::Format::Json);
  ASSERT_EQ(json.lines.size(), 4U);
  EXPECT_EQ(json.lines[2].rfind("{\"code\":\"0x000000FF\"", 0), 0U) << json.lines[2];
  EXPECT_NE(json.lines[2].find("\"ms\":120.0"), std::string::npos) << json.lines[2];
}

}  // namespace

namespace {

// The recording folds polls by asking only whether a request is idle, without decoding it: the answer
// is the decoded event's, for idle and other polls on both roads.
TEST(TraceFolding, AskingWhetherAPollIsIdleAgreesWithItsDecoding) {
  PinPoll key;
  key.code = 9;
  PinPoll held;
  held.code = bdaext::kTunerExtKeyHeld;
  PinPoll failed;
  failed.result = E_FAIL;
  PinPoll shortIdle;
  shortIdle.bytesReturned = 0;
  PinPoll otherSet;
  otherSet.set = bdaext::KSPROPSETID_FilterRemote;
  FilterPoll filterKey;
  filterKey.code = 9;
  FilterPoll filterFailed;
  filterFailed.result = E_FAIL;
  FilterPoll otherCode;
  otherCode.code = bdaext::kFilterRemoteNoKeyAlt;
  FilterPoll mac;
  mac.set = bdaext::KSPROPSETID_FilterMac;
  FilterPoll noSet;
  noSet.inputLength = sizeof(GUID) - 1;
  struct Case {
    const char* poll;
    bool idle;
    bool decodedIdle;
  };
  const Case cases[] = {
      {"pin road, no key", PinPoll{}.Idle(), PinPoll{}.Decoded().meaning.idle},
      {"pin road, a key", key.Idle(), key.Decoded().meaning.idle},
      {"pin road, held", held.Idle(), held.Decoded().meaning.idle},
      {"pin road, failed", failed.Idle(), failed.Decoded().meaning.idle},
      {"pin road, no key, no byte returned", shortIdle.Idle(), shortIdle.Decoded().meaning.idle},
      {"pin road, another set", otherSet.Idle(), otherSet.Decoded().meaning.idle},
      {"filter road, no key", FilterPoll{}.Idle(), FilterPoll{}.Decoded().meaning.idle},
      {"filter road, the other no key", otherCode.Idle(), otherCode.Decoded().meaning.idle},
      {"filter road, a key", filterKey.Idle(), filterKey.Decoded().meaning.idle},
      {"filter road, failed", filterFailed.Idle(), filterFailed.Decoded().meaning.idle},
      {"filter road, the MAC's set", mac.Idle(), mac.Decoded().meaning.idle},
      {"filter road, an input too short for a set", noSet.Idle(), noSet.Decoded().meaning.idle},
  };
  int idle = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.idle, c.decodedIdle) << c.poll;
    idle += c.decodedIdle ? 1 : 0;
  }
  EXPECT_EQ(idle, 4);  // no key on each road, short or not, and the filter's other value
}

}  // namespace
