// What the whole-simulation fuzzer's bytes choose: a scenario (the tuner's road, pins, answers and
// faults, the remote's reports and presses, the host's actions with their times and those it takes
// from inside OnCommand) written as the scenario file a user would write, and the order of the run's
// threads (the default one, or a seeded one of random priorities).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzz {

struct SimulationInput {
  std::string scenario;               // JSON, for the simulator's own reader
  std::optional<std::uint32_t> seed;  // none: the default order
};

SimulationInput ReadSimulationInput(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
