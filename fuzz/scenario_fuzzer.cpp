// Fuzz target: the scenario reader, on any bytes. A scenario or a recording comes from someone
// else's machine, so reading one must end in a scenario that can be run or in a ScenarioError with
// a reason, never in a crash or another exception. What is read must also hold together: the
// actions in time order ending with the destruction, those planned inside OnCommand each for one of
// the host's command names, and a recording written back out must read back as the same recording.
// A recording's events, taken one by one as the text is parsed, read as those of the whole document
// would: the same recording, or the same refusal.
#include <cstdint>
#include <functional>
#include <string>

#include "fuzz_check.h"
#include "remote/key_map.h"
#include "tools/recording/json_document.h"
#include "tools/recording/recording_json.h"
#include "tools/scenario/scenario.h"

namespace {

// The recording as written, or the refusal: its field and reason.
std::string Outcome(const std::function<tools::Recording()>& read) {
  try {
    return tools::RecordingJson(read());
  } catch (const tools::FieldError& error) {
    return error.field() + ": " + error.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string streamed = Outcome([&] { return tools::ParseRecording(text); });
  const std::string whole = Outcome([&] {
    const nlohmann::json document = tools::ParseJsonDocument(text);
    return tools::ReadRecording(tools::Field(document, ""));
  });
  if (streamed != whole) {
    std::fprintf(stderr, "the events read as parsed give\n%s\nthe whole document\n%s\n", streamed.c_str(),
                 whole.c_str());
    std::abort();
  }
  scenario::Scenario scenario;
  try {
    scenario = scenario::ParseScenario(text);
  } catch (const scenario::ScenarioError& error) {
    FUZZ_CHECK(error.what()[0] != '\0');
    // A key from the file is shown escaped in the field's path: no control character (a NUL would cut
    // the sentence) reaches it.
    for (char c : error.field()) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
    return 0;
  }
  FUZZ_CHECK(!scenario.actions.empty());
  FUZZ_CHECK(scenario.actions.back().kind == scenario::Action::Kind::Destroy);
  for (std::size_t i = 1; i < scenario.actions.size(); ++i) {
    FUZZ_CHECK(scenario.actions[i - 1].timeMs <= scenario.actions[i].timeMs);
  }
  auto wellFormed = [](const scenario::Action& action) {
    if (action.kind != scenario::Action::Kind::DiSEqC) return;
    FUZZ_CHECK(!action.bytes.empty() && action.bytes.size() <= bdaext::kDiSEqCCommandMessageCapacity);
    FUZZ_CHECK(action.count >= 0 && action.pauseMs >= 0);
  };
  for (const scenario::Action& action : scenario.actions) {
    FUZZ_CHECK(action.onCommand.empty());
    wellFormed(action);
  }
  for (const scenario::Action& action : scenario.onCommand) {
    bool named = false;
    for (const bdaext::RemoteKey& key : bdaext::RemoteKeyMap) named = named || action.onCommand == key.name;
    FUZZ_CHECK(named && action.kind != scenario::Action::Kind::OfflineInfo);
    wellFormed(action);
  }
  if (scenario.recording) {
    const std::string written = tools::RecordingJson(*scenario.recording);
    tools::Recording read;
    try {
      read = tools::ParseRecording(written);
    } catch (const tools::FieldError& error) {
      std::fprintf(stderr, "a recording written out does not read back: %s: %s\n", error.field().c_str(), error.what());
      std::abort();
    }
    FUZZ_CHECK(tools::RecordingJson(read) == written);
  }
  return 0;
}
