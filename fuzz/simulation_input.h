// What the whole-simulation fuzzer's bytes choose: a scenario (the tuner's road, pins, answers and
// faults, the remote's reports and presses, the host's actions with their times and those it takes
// from inside OnCommand), built as the simulator's reader builds one from a file, and the order of the
// run's threads (the default one, or a seeded one of random priorities).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tools/scenario/scenario.h"

namespace fuzz {

struct SimulationInput {
  scenario::Scenario scenario;
  std::optional<std::uint32_t> seed;  // none: the default order
};

SimulationInput ReadSimulationInput(const std::uint8_t* data, std::size_t size);

// The scenario as the file a user would give bdaext-sim, which reads back into the same scenario: the
// fields the fuzzer's scenarios use, each written only where it is not the reader's default.
std::string ScenarioText(const scenario::Scenario& scenario);

}  // namespace fuzz
