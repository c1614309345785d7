// Fuzz target: the scenario reader, on any bytes. A scenario or a recording comes from someone
// else's machine, so reading one must end in a scenario that can be run or in a ScenarioError with
// a reason, never in a crash or another exception. What is read must also hold together: the
// actions in time order ending with the destruction, those planned inside OnCommand each for one of
// the host's command names, and a recording written back out must read back as the same recording.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "remote/key_map.h"
#include "tools/recording/recording_json.h"
#include "tools/scenario/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sim::Scenario scenario;
  try {
    scenario = sim::ParseScenario(text);
  } catch (const sim::ScenarioError& error) {
    FUZZ_CHECK(error.what()[0] != '\0');
    return 0;
  }
  FUZZ_CHECK(!scenario.actions.empty());
  FUZZ_CHECK(scenario.actions.back().kind == sim::Action::Kind::Destroy);
  for (std::size_t i = 1; i < scenario.actions.size(); ++i) {
    FUZZ_CHECK(scenario.actions[i - 1].timeMs <= scenario.actions[i].timeMs);
  }
  auto wellFormed = [](const sim::Action& action) {
    if (action.kind != sim::Action::Kind::DiSEqC) return;
    FUZZ_CHECK(!action.bytes.empty() && action.bytes.size() <= bdaext::kDiSEqCCommandMessageCapacity);
    FUZZ_CHECK(action.count >= 0 && action.pauseMs >= 0);
  };
  for (const sim::Action& action : scenario.actions) {
    FUZZ_CHECK(action.onCommand.empty());
    wellFormed(action);
  }
  for (const sim::Action& action : scenario.onCommand) {
    bool named = false;
    for (const bdaext::RemoteKey& key : bdaext::RemoteKeyMap) named = named || action.onCommand == key.name;
    FUZZ_CHECK(named && action.kind != sim::Action::Kind::OfflineInfo);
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
