// Fuzz target: what the remote receiver reports. The input picks a road and a sequence of reports
// (pin road: the read's result and the 32-bit code; filter road: the 32-bit code, or no answer at
// all), which are served to one poll each. Every command that reaches the host must be one of the
// key map's names, delivered on the polling thread, at most one per poll.
#include <fuzzer/FuzzedDataProvider.h>
#include <platform/native_hooks.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "fuzz_check.h"
#include "remote/key_map.h"
#include "remote/remote_poll_seam.h"

namespace {

constexpr std::size_t kMaxReports = 64;
constexpr HRESULT kResults[] = {S_OK, S_OK, S_OK, S_FALSE, E_FAIL};
// Codes the driver is known to send, offered beside any 32-bit value.
constexpr std::uint32_t kKnownCodes[] = {
    bdaext::kTunerExtNoKey, bdaext::kTunerExtKeyHeld, 0x00, 0x0A, 0x4A, 0x5E, 0x0D, 0xFF, 0xFFFFFFEE};

std::uint32_t ConsumeCode(FuzzedDataProvider& input) {
  return input.ConsumeBool() ? input.PickValueInArray(kKnownCodes) : input.ConsumeIntegral<std::uint32_t>();
}

bool IsMapName(const std::string& name) {
  for (const bdaext::RemoteKey& key : bdaext::RemoteKeyMap) {
    if (key.name != nullptr && name == key.name) return true;
  }
  return false;
}

fuzz::Instance CreateWithoutWorker(fakes::FakeHost* host, IBaseFilter* filter) {
  native::FailNextThreadCreations(1);
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(host, nullptr, filter);
  native::FailNextThreadCreations(0);
  FUZZ_CHECK(instance != nullptr);
  return fuzz::Instance(instance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int road = input.ConsumeIntegralInRange(0, 2);
  fakes::FakeHost host;
  std::size_t polls = 0;

  if (road < 2) {
    const GUID& set = road == 0 ? bdaext::KSPROPSETID_TunerExtA : bdaext::KSPROPSETID_TunerExtB;
    fakes::PinTuner tuner(set);
    std::vector<fakes::RemoteReport> reports;
    while (reports.size() < kMaxReports && input.remaining_bytes() > 0) {
      const HRESULT result = input.PickValueInArray(kResults);
      reports.push_back({result, ConsumeCode(input)});
    }
    tuner.propertySet.ScriptRemote(reports);
    {
      fuzz::Instance instance = CreateWithoutWorker(&host, &tuner.filter);
      bdaext::RemotePollSeam::PinRemoteState state;
      for (polls = 0; polls <= reports.size(); ++polls)
        bdaext::RemotePollSeam::PollPinSetOnce(*instance.get(), set, state);
    }
    FUZZ_CHECK(tuner.refsAtStart());
  } else {
    fakes::FilterTuner tuner;
    std::vector<std::int32_t> codes;
    while (codes.size() < kMaxReports && input.remaining_bytes() > 0) {
      codes.push_back(static_cast<std::int32_t>(ConsumeCode(input)));
    }
    tuner.driver.ScriptRemote(codes);
    tuner.driver.SetResult(input.ConsumeBool() ? S_OK : E_FAIL);
    tuner.driver.SetAnswerOnFailure(true);
    {
      fuzz::Instance instance = CreateWithoutWorker(&host, &tuner.filter);
      for (polls = 0; polls <= codes.size(); ++polls) bdaext::RemotePollSeam::PollFilterOnce(*instance.get());
    }
    FUZZ_CHECK(tuner.refsAtStart());
  }

  const auto commands = host.commands();
  FUZZ_CHECK(commands.size() <= polls);
  for (const fakes::HostCommand& command : commands) {
    FUZZ_CHECK(IsMapName(command.name));
    FUZZ_CHECK(command.thread == std::this_thread::get_id());
  }
  return 0;
}
