// The recording reader's ranges: a file that is not a recording is refused with the field named and
// the reason, and the edges of each range are taken.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "device/property_sets.h"
#include "tests/tools/recording_example.h"
#include "tools/recording/recording_json.h"

namespace tools {
namespace {

using example::Changed;

// A poll's value one byte longer than any buffer the reader takes.
const std::string kLongValue = [] {
  // The first byte stands here without a space before it. The loop then adds the other 4096, one "
  // 00" at a time, which makes 4097 bytes, one past the 4096 the reader takes.
  std::string value = "\"value\":\"00";
  for (int i = 1; i < 4097; ++i) value += " 00";
  return value + "\"";
}();

// Each case changes one thing of a good recording; the error names the field and the reason.
TEST(Recording, BadFieldsAreRefusedWithTheirPath) {
  struct Case {
    const char* from;
    const char* to;
    const char* field;
    const char* reason;
  };
  const Case cases[] = {
      {"\"version\": 2", "\"version\": 3", "version", "version 3 is not a version this program reads (1 to 2)"},
      {"\"version\": 2", "\"version\": 1.5", "version", "version 1.5 is not a version this program reads (1 to 2)"},
      {"\"version\": 2,", "", "", "missing key \"version\""},
      // A version-1 recording has no waits.
      {"\"version\": 2", "\"version\": 1", "recorded.waitsAfter", "unknown key \"waitsAfter\""},
      {"\"call\":\"Sleep\",\"timeoutMs\":20", "\"call\":\"SleepEx\",\"timeoutMs\":20",
       "recorded.events[2].waits[0].call", "unknown call \"SleepEx\" (WaitForSingleObject or Sleep)"},
      {"\"call\":\"Sleep\",\"timeoutMs\":20", "\"call\":\"Sleep\",\"object\":\"event 1\",\"timeoutMs\":20",
       "recorded.events[2].waits[0].object", "unknown key \"object\""},
      {"\"call\":\"Sleep\",\"timeoutMs\":20", "\"call\":\"Sleep\"", "recorded.events[2].waits[0]",
       "missing key \"timeoutMs\""},
      {"\"object\":\"thread 1\"", "\"object\":\"thread 0\"", "recorded.events[6].waits[0].object",
       "unknown object \"thread 0\" (event N, thread N or other)"},
      {"\"object\":\"thread 1\"", "\"object\":\"thread 01\"", "recorded.events[6].waits[0].object",
       "unknown object \"thread 01\" (event N, thread N or other)"},
      {"\"object\":\"thread 1\"", "\"object\":\"thread 1000000\"", "recorded.events[6].waits[0].object",
       "unknown object \"thread 1000000\" (event N, thread N or other)"},
      {"\"object\":\"thread 1\"", "\"object\":\"mutex 1\"", "recorded.events[6].waits[0].object",
       "unknown object \"mutex 1\" (event N, thread N or other)"},
      {"\"timeoutMs\":\"infinite\",\"ended\":\"signalled\"", "\"timeoutMs\":\"infinite\",\"ended\":\"late\"",
       "recorded.events[6].waits[0].ended", "unknown end (signalled, timedOut, abandoned or failed) \"late\""},
      {"\"timeoutMs\":\"infinite\"", "\"timeoutMs\":\"forever\"", "recorded.events[6].waits[0].timeoutMs",
       "expected a time-out in ms or \"infinite\", found \"forever\""},
      {"\"timeoutMs\":20", "\"timeoutMs\":-1", "recorded.events[2].waits[0].timeoutMs",
       "value -1 is out of range 0..4294967295"},
      {"\"timeoutMs\":20", "\"timeoutMs\":4294967296", "recorded.events[2].waits[0].timeoutMs",
       "value 4294967296 is out of range 0..4294967295"},
      {"\"waits\":[{\"call\":\"Sleep\",\"timeoutMs\":20},{\"call\":\"Sleep\",\"timeoutMs\":1}]", "\"waits\":{}",
       "recorded.events[2].waits", "expected an array, found object"},
      {"\"waitsAfter\": {\"worker\"", "\"waitsAfter\": {\"thread\"", "recorded.waitsAfter.thread",
       "unknown key \"thread\""},
      {"\"tuner\":\"Tuner 1\",", "", "origin", "missing key \"tuner\""},
      {"\"stream\":\"worker\"", "\"stream\":\"other\"", "recorded.events[4].stream",
       "unknown stream (host or worker) \"other\""},
      {"\"times\":2", "\"times\":0", "recorded.events[7].times", "value 0 is out of range 1..1000000"},
      {"\"time\":0.5", "\"time\":-1", "recorded.events[0].time", "time -1 ms is outside 0..86400000"},
      // The host's calls in the order they were made, each at the time it began.
      {"\"time\":0.5", "\"time\":2.1", "recorded.events[2].time",
       "the host stream goes back in time, from 2.1 ms (recorded.events[0]) to 2.0 ms: the events are out of order"},
      {"\"time\":20005.0", "\"time\":4.9", "recorded.events[6].time",
       "the host stream goes back in time, from 5.0 ms (recorded.events[5]) to 4.9 ms: the events are out of order"},
      {"\"event\":\"querySupported\"", "\"event\":\"launch\"", "recorded.events[1].event", "unknown event \"launch\""},
      {"\"support\":\"set\"", "\"support\":\"set\",\"value\":\"00\"", "recorded.events[1].value",
       "unknown key \"value\""},
      {"\"result\":\"E_NOTIMPL\"", "\"result\":\"E_MAYBE\"", "recorded.device.pins[0].sets[0].queries[1].result",
       "unknown result (S_OK, E_FAIL, ... or 0x........) \"E_MAYBE\""},
      {"\"output\":\"00 18", "\"output\":\"0 18", "recorded.device.filterRequests[0].output",
       "expected hexadecimal bytes such as \"E0 10 38 F0\", found \"0 18 BD 5A 18 4D\""},
      {"\"set\":\"KSPROPSETID_TunerExtA\",\"queries\"", "\"set\":\"filter\",\"queries\"",
       "recorded.device.pins[0].sets[0].set", "unknown property set \"filter\""},
      {"\"pauseMs\":20", "\"pauseMs\":-1", "recorded.events[2].pauseMs", "value -1 is out of range 0..10000"},
      {"\"count\":2,\"pauseMs\"", "\"count\":1001,\"pauseMs\"", "recorded.events[2].count",
       "value 1001 is out of range 0..1000"},
      {"\"kernelHandle\": false,", "", "recorded.device", "missing key \"kernelHandle\""},
      {"\"heldMs\":0.3", "\"heldMs\":-0.5", "recorded.events[1].heldMs", "time -0.5 ms is outside 0..86400000"},
      {"\"time\":0.5,", "\"time\":0.5,\"heldMs\":1,", "recorded.events[0].heldMs", "only a request takes \"heldMs\""},
      // Each range on both sides, string lengths too.
      {"\"version\": 2", "\"version\": 0", "version", "version 0 is not a version this program reads (1 to 2)"},
      {"\"times\":2", "\"times\":1000001", "recorded.events[7].times", "value 1000001 is out of range 1..1000000"},
      {"\"time\":0.5", "\"time\":86400000.1", "recorded.events[0].time", "time 86400000.1 ms is outside 0..86400000"},
      {"\"durationMs\":20000.0", "\"durationMs\":-0.1", "recorded.events[5].durationMs",
       "time -0.1 ms is outside 0..86400000"},
      {"\"durationMs\":20000.0", "\"durationMs\":86400001", "recorded.events[5].durationMs",
       "time 86400001 ms is outside 0..86400000"},
      {"\"pin\":0,\"set\":\"KSPROPSETID_TunerExtA\",\"property\":0",
       "\"pin\":-1,\"set\":\"KSPROPSETID_TunerExtA\",\"property\":0", "recorded.events[1].pin",
       "value -1 is out of range 0..255"},
      {"\"pin\":0,\"set\":\"KSPROPSETID_TunerExtA\",\"property\":0",
       "\"pin\":256,\"set\":\"KSPROPSETID_TunerExtA\",\"property\":0", "recorded.events[1].pin",
       "value 256 is out of range 0..255"},
      {"\"property\":0,\"support\":\"set\"", "\"property\":-1,\"support\":\"set\"", "recorded.events[1].property",
       "value -1 is out of range 0..4294967295"},
      {"\"property\":0,\"support\":\"set\"", "\"property\":4294967296,\"support\":\"set\"",
       "recorded.events[1].property", "value 4294967296 is out of range 0..4294967295"},
      {"\"support\":\"set\"", "\"support\":-1", "recorded.events[1].support", "value -1 is out of range 0..4294967295"},
      {"\"support\":\"set\"", "\"support\":4294967296", "recorded.events[1].support",
       "value 4294967296 is out of range 0..4294967295"},
      {"\"instanceLength\":24", "\"instanceLength\":-1", "recorded.events[7].instanceLength",
       "value -1 is out of range 0..4294967295"},
      {"\"instanceLength\":24", "\"instanceLength\":4294967296", "recorded.events[7].instanceLength",
       "value 4294967296 is out of range 0..4294967295"},
      {"\"bytesReturned\":8", "\"bytesReturned\":-1", "recorded.events[7].bytesReturned",
       "value -1 is out of range 0..4294967295"},
      {"\"ioControl\":\"0x002F0003\"", "\"ioControl\":\"0x1002F0003\"", "recorded.device.filterRequests[0].ioControl",
       "expected a hexadecimal number such as \"0x1F\", found \"0x1002F0003\""},
      {"\"count\":2,\"pauseMs\"", "\"count\":-1,\"pauseMs\"", "recorded.events[2].count",
       "value -1 is out of range 0..1000"},
      {"\"pauseMs\":20", "\"pauseMs\":10001", "recorded.events[2].pauseMs", "value 10001 is out of range 0..10000"},
      {"\"length\":4", "\"length\":-1001", "recorded.events[2].length", "value -1001 is out of range -1000..1000"},
      {"\"length\":4", "\"length\":1001", "recorded.events[2].length", "value 1001 is out of range -1000..1000"},
      {"\"bytes\":\"E0 10 38 F0\"", "\"bytes\":\"\"", "recorded.events[2].bytes", "0 bytes, fewer than 1"},
      {"\"bytes\":\"E0 10 38 F0\"", "\"bytes\":\"E0 10 38 F0 00 00 00 00 00 00 00 00 00\"", "recorded.events[2].bytes",
       "13 bytes, more than the 12 a request holds"},
      {"\"after\":\"E1 10 38 F0\"", "\"after\":\"E1 10 38\"", "recorded.events[2].after", "3 bytes, fewer than 4"},
      {"\"after\":\"E1 10 38 F0\"", "\"after\":\"E1 10 38 F0 00\"", "recorded.events[2].after",
       "5 bytes, more than the 4 a request holds"},
      {"\"record\":\"21 21", "\"record\":\"21", "recorded.events[3].record", "32 bytes, fewer than 33"},
      {"\"record\":\"21 21", "\"record\":\"21 21 21", "recorded.events[3].record",
       "34 bytes, more than the 33 a request holds"},
      {"\"value\":\"00 00 00 00 FF FF 00 00\"", kLongValue.c_str(), "recorded.events[7].value",
       "4097 bytes, more than the 4096 a request holds"},
      {"\"pluginSha256\":\"0123", "\"pluginSha256\":\"123", "origin.pluginSha256", "expected 64 hexadecimal digits"},
      {"\"pluginSha256\":\"0123", "\"pluginSha256\":\"00123", "origin.pluginSha256", "expected 64 hexadecimal digits"},
      {"\"pluginSha256\":\"0123", "\"pluginSha256\":\"g123", "origin.pluginSha256", "expected 64 hexadecimal digits"},
      {"\"result\":\"E_NOTIMPL\"", "\"result\":\"0x8000400\"", "recorded.device.pins[0].sets[0].queries[1].result",
       "unknown result (S_OK, E_FAIL, ... or 0x........) \"0x8000400\""},
      {"\"result\":\"E_NOTIMPL\"", "\"result\":\"0x800040011\"", "recorded.device.pins[0].sets[0].queries[1].result",
       "unknown result (S_OK, E_FAIL, ... or 0x........) \"0x800040011\""},
      {"{\"event\":\"deviceControl\",\"ioControl\"", "{\"event\":\"set\",\"ioControl\"",
       "recorded.device.filterRequests[0].event", "a filter request is a \"deviceControl\""},
      {"\"stream\":\"host\",\"event\":\"destroy\"", "\"stream\":\"host\",\"times\":2,\"event\":\"destroy\"",
       "recorded.events[6].times", "only a request takes \"times\""},
      // A whole number past 64 bits, named as written; a key with control characters, shown whole.
      {"\"times\":2", "\"times\":18446744073709551616", "recorded.events[7].times",
       "value 18446744073709551616 is too large for the range 1..1000000"},
      {"\"bytesReturned\":8", "\"bytesReturned\":-99999999999999999999", "recorded.events[7].bytesReturned",
       "value -99999999999999999999 is too small for the range 0..4294967295"},
      {"\"time\":0.5", "\"time\":18446744073709551616", "recorded.events[0].time",
       "time 18446744073709551616 ms is outside 0..86400000"},
      {"\"version\": 2", "\"version\": 18446744073709551616", "version",
       "version 18446744073709551616 is not a version this program reads (1 to 2)"},
      {"\"stream\":\"worker\"", "\"stream\":\"worker\",\"x\\u0000y\\u001b\":1", "recorded.events[4].x\\u0000y\\u001b",
       "unknown key \"x\\u0000y\\u001b\""},
      {"\"name\":\"VOL+\"", "\"name\":\"VOL+\",\"name\\u0000\":1", "recorded.events[4].name\\u0000",
       "unknown key \"name\\u0000\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    try {
      ParseRecording(Changed(c.from, c.to));
      ADD_FAILURE() << "accepted";
    } catch (const FieldError& error) {
      EXPECT_EQ(error.field(), c.field);
      EXPECT_STREQ(error.what(), c.reason);
    }
  }
}

// The events are read one by one as the text is parsed, yet a file with more than one fault is
// refused for the one a document read whole was refused for: a syntax error or a key given twice
// anywhere first, then the checks in their order (the version, the keys around the events, the
// events). A file that gives its events before its version reads as any other.
TEST(Recording, EventsReadAsParsedAreRefusedInTheDocumentsOrder) {
  const auto changed = [](std::initializer_list<std::pair<const char*, const char*>> changes) {
    std::string text = Changed("\"event\":\"querySupported\"", "\"event\":\"launch\"");  // events[1] refused
    for (const auto& [from, to] : changes) {
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, std::strlen(from), to);
    }
    return text;
  };
  const std::string good = Changed("", "");
  const std::string versionLast = [&] {
    std::string text = good;
    text.erase(text.find("\"version\": 2,"), std::strlen("\"version\": 2,"));
    return text.insert(text.rfind('}'), ",\"version\": 2");
  }();
  struct Case {
    std::string text;
    const char* field;
    const char* reason;
  };
  const Case cases[] = {
      {changed({{"\n}\n", "\n}\n]"}}), "",
       "not JSON: parse error at line 30, column 1: syntax error while parsing "
       "value - unexpected ']'; expected end of input"},
      {changed({{"\"waitsAfter\": {", "\"waitsAfter\": {\"host\": [], "}, {"\"worker\":[", "\"host\":["}}),
       "recorded.waitsAfter.host", "the key \"host\" is given twice"},
      {changed({{"\n}\n", ",\"extra\": 1}"}}), "extra", "unknown key \"extra\""},
      {changed({{"\"version\": 2", "\"version\": 3"}}), "version",
       "version 3 is not a version this program reads (1 to 2)"},
      {changed({{"\"kernelHandle\": false,", ""}}), "recorded.device", "missing key \"kernelHandle\""},
      {changed({{"\"waitsAfter\": {\"worker\"", "\"waitsAfter\": {\"thread\""}}), "recorded.events[1].event",
       "unknown event \"launch\""},
      {changed({{"\"event\":\"diseqc\"", "\"event\":\"fly\""}}), "recorded.events[1].event",
       "unknown event \"launch\""},
      {[&] {
         std::string text = versionLast;
         return text.replace(text.find("\"event\":\"querySupported\""), 24, "\"event\":\"launch\"");
       }(),
       "recorded.events[1].event", "unknown event \"launch\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      ParseRecording(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const FieldError& error) {
      EXPECT_EQ(error.field(), c.field);
      EXPECT_STREQ(error.what(), c.reason);
    }
  }
  EXPECT_EQ(RecordingJson(ParseRecording(versionLast)), RecordingJson(ParseRecording(good)));
}

// The edges of each range are taken: each case changes one thing of a good recording to a value at
// the edge, and the value reads back as given.
TEST(Recording, EachRangeTakesItsEdges) {
  struct Case {
    const char* from;
    const char* to;
    std::function<std::int64_t(const Recording&)> read;
    std::int64_t want;
  };
  const auto diseqc = [](const Recording& r) { return std::get<HostAction>(r.events[2].what); };
  const auto query = [](const Recording& r) { return std::get<DriverRequest>(r.events[1].what); };
  const auto poll = [](const Recording& r) { return std::get<DriverRequest>(r.events[7].what); };
  const std::string longest = kLongValue.substr(0, kLongValue.size() - 4) + "\"";  // 4096 bytes
  const auto pause = [](const Recording& r) { return r.events[2].waits[0]; };
  const auto join = [](const Recording& r) { return r.events[6].waits[0]; };
  const Case cases[] = {
      {"\"timeoutMs\":20", "\"timeoutMs\":0", [&](const Recording& r) { return pause(r).timeoutMs; }, 0},
      {"\"timeoutMs\":20", "\"timeoutMs\":4294967295", [&](const Recording& r) { return pause(r).timeoutMs; },
       INFINITE},
      {"\"timeoutMs\":20", "\"timeoutMs\":\"0x14\"", [&](const Recording& r) { return pause(r).timeoutMs; }, 20},
      {"\"object\":\"thread 1\"", "\"object\":\"thread 999999\"", [&](const Recording& r) { return join(r).number; },
       999999},
      {"\"object\":\"thread 1\"", "\"object\":\"other\"",
       [&](const Recording& r) { return static_cast<std::int64_t>(join(r).object); },
       static_cast<std::int64_t>(WaitRequest::Object::Other)},
      {"\"ended\":\"signalled\"}]", "\"ended\":\"abandoned\"}]",
       [&](const Recording& r) { return static_cast<std::int64_t>(join(r).ended); },
       static_cast<std::int64_t>(WaitRequest::Ended::Abandoned)},
      {"\"times\":2", "\"times\":1", [](const Recording& r) { return r.events[7].count; }, 1},
      {"\"times\":2", "\"times\":1000000", [](const Recording& r) { return r.events[7].count; }, 1000000},
      {"\"time\":0.5", "\"time\":0", [](const Recording& r) { return r.events[0].timeMs; }, 0},
      {"\"time\":20005.0", "\"time\":86400000", [](const Recording& r) { return r.events[6].timeMs; }, 86400000},
      {"\"durationMs\":20000.0", "\"durationMs\":86400000",
       [](const Recording& r) { return std::get<HostAction>(r.events[5].what).durationMs; }, 86400000},
      {"\"pin\":0,\"set\":\"KSPROPSETID_TunerExtA\",\"property\":0",
       "\"pin\":255,\"set\":\"KSPROPSETID_TunerExtA\",\"property\":0", [&](const Recording& r) { return query(r).pin; },
       255},
      {"\"property\":0,\"support\":\"set\"", "\"property\":4294967295,\"support\":\"set\"",
       [&](const Recording& r) { return query(r).id; }, 4294967295},
      {"\"support\":\"set\"", "\"support\":\"0xFFFFFFFF\"", [&](const Recording& r) { return query(r).support; },
       4294967295},
      {"\"support\":\"set\"", "\"support\":0", [&](const Recording& r) { return query(r).support; }, 0},
      {"\"instanceLength\":24", "\"instanceLength\":4294967295",
       [&](const Recording& r) { return poll(r).instanceLength; }, 4294967295},
      {"\"bytesReturned\":8", "\"bytesReturned\":0", [&](const Recording& r) { return poll(r).bytesReturned; }, 0},
      {"\"result\":\"S_OK\",\"text\":\"pin 0 Get", "\"result\":\"0xffffffff\",\"text\":\"pin 0 Get",
       [&](const Recording& r) { return static_cast<std::uint32_t>(poll(r).result); }, 0xFFFFFFFF},
      {"\"value\":\"00 00 00 00 FF FF 00 00\"", longest.c_str(),
       [&](const Recording& r) { return static_cast<std::int64_t>(poll(r).answer.size()); }, 4096},
      {"\"count\":2,\"pauseMs\"", "\"count\":0,\"pauseMs\"", [&](const Recording& r) { return diseqc(r).count; }, 0},
      {"\"count\":2,\"pauseMs\"", "\"count\":1000,\"pauseMs\"", [&](const Recording& r) { return diseqc(r).count; },
       1000},
      {"\"pauseMs\":20", "\"pauseMs\":10000", [&](const Recording& r) { return diseqc(r).pauseMs; }, 10000},
      {"\"length\":4", "\"length\":-1000", [&](const Recording& r) { return diseqc(r).length; }, -1000},
      {"\"length\":4", "\"length\":1000", [&](const Recording& r) { return diseqc(r).length; }, 1000},
      {"\"bytes\":\"E0 10 38 F0\",\"length\":4,\"count\":2,\"pauseMs\":20,\"result\":true,\"after\":\"E1 10 38 F0\"",
       "\"bytes\":\"E0 10 38 F0 00 00 00 00 00 00 00 01\",\"length\":4,\"count\":2,\"pauseMs\":20,\"result\":true,"
       "\"after\":\"E1 10 38 F0 00 00 00 00 00 00 00 01\"",
       [&](const Recording& r) { return static_cast<std::int64_t>(diseqc(r).bytes.size()); }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    try {
      EXPECT_EQ(c.read(ParseRecording(Changed(c.from, c.to))), c.want);
    } catch (const FieldError& error) {
      ADD_FAILURE() << error.field() << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace tools
