// What the scenario reader's parts share: the limits of a scenario and the readers of its sections,
// each checking its fields and naming them in its errors (scenario.cpp puts them together).
#pragma once

#include <cstdint>
#include <vector>

#include "remote/poll_period.h"
#include "tools/recording/json_document.h"
#include "tools/recording/json_field.h"
#include "tools/recording/recording_json.h"
#include "tools/scenario/scenario.h"

namespace scenario {
namespace reading {

inline constexpr double kLongestScenarioMs = tools::kLongestRecordingMs;
inline constexpr double kPollPeriodMs = bdaext::kRemotePollPeriodMs;
// Without a destroy action the host destroys the instance this long after the last thing planned,
// so the worker gets a few idle polls in.
inline constexpr double kTailMs = 300;
inline constexpr std::int32_t kLargestFailEvery = 1000;
inline constexpr std::int64_t kSmallestDriverValue = -2147483648LL;
inline constexpr std::int64_t kLargestDriverValue = 4294967295LL;

// "device": the road, the pins, the filter's answers and the faults.
void ReadDevice(const tools::Field& field, Scenario& scenario);
// "remote": the receiver's reports.
void ReadRemote(const tools::Field& field, Scenario& scenario);
// "host.actions" read one by one while the document is parsed, each checked as ReadHost checks it.
class ActionsReader final : public tools::ItemReader {
 public:
  ActionsReader() : ItemReader({"host", "actions"}) {}
  std::vector<Action>& actions() { return actions_; }

 private:
  bool Take(const nlohmann::json&) override { return true; }
  void Read(const tools::Field& action) override;
  std::vector<Action> actions_;
};

// "host": the callback and the actions (`streamed`: those it took, if it did).
void ReadHost(const tools::Field& field, Scenario& scenario, ActionsReader* streamed = nullptr);
// A recording's document: the recording (`streamed`: its events, if they were taken while the
// document was parsed), and the host's recorded calls as the actions.
void ReadRecorded(const tools::Field& root, Scenario& scenario, tools::RecordedEventsReader* streamed = nullptr);

}  // namespace reading
}  // namespace scenario
