// Fuzz target: the scenario reader, on any bytes. A scenario or a recording comes from someone
// else's machine, so reading one must end in a scenario that can be run or in a ScenarioError with
// a reason, never in a crash or another exception. What is read must also hold together: the
// actions in time order ending with the destruction, and a recording written back out must read
// back as the same recording.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "tools/recording/recording_json.h"
#include "tools/sim/scenario.h"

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
  for (const sim::Action& action : scenario.actions) {
    if (action.kind != sim::Action::Kind::DiSEqC) continue;
    FUZZ_CHECK(!action.bytes.empty() && action.bytes.size() <= bdaext::kDiSEqCCommandMessageCapacity);
    FUZZ_CHECK(action.count >= 0 && action.pauseMs >= 0);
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
