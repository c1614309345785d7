// Fuzz target: the host's DiSEqC record as any bytes. The first 72 input bytes are the record (a
// shorter input leaves the rest zero); the bytes after it choose the road and the driver's result.
// The count is folded to 0..4 (negative counts are kept) and the pause to 0..1 ms, so that one input
// stays fast. After each call the target checks what reached the driver and what changed in the
// host's record against what the host asked for.
#include <fuzzer/FuzzedDataProvider.h>
#include <platform/native_hooks.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "fuzz_check.h"

namespace {

using bdaext::DiSEqCCommand;

constexpr std::int32_t kMaxCount = 4;
constexpr std::int32_t kMaxPauseMs = 1;
constexpr std::uint8_t kFramingFirst = 0xE0;
constexpr std::uint8_t kFramingRepeat = 0xE1;
constexpr HRESULT kResults[] = {S_OK, S_FALSE, E_FAIL, E_NOTIMPL, static_cast<HRESULT>(0x8007001F)};

// The three roads, each with an instance made once; no worker runs beside them.
struct Roads {
  Roads() {
    pinA = Create(&tunerA.filter);
    pinB = Create(&tunerB.filter);
    filter = Create(&tunerFilter.filter);
    FUZZ_CHECK(pinA && pinB && filter);
  }
  std::unique_ptr<fuzz::Instance> Create(IBaseFilter* filterToOpen) {
    native::FailNextThreadCreations(1);
    auto instance = std::make_unique<fuzz::Instance>(BdaExt_CreateInstance2(&host, nullptr, filterToOpen));
    native::FailNextThreadCreations(0);
    return instance;
  }

  fakes::FakeHost host;
  fakes::PinTuner tunerA{bdaext::KSPROPSETID_TunerExtA};
  fakes::PinTuner tunerB{bdaext::KSPROPSETID_TunerExtB};
  fakes::FilterTuner tunerFilter;
  std::unique_ptr<fuzz::Instance> pinA, pinB, filter;
};

// The message the driver must have seen on transmission `index`.
std::vector<std::uint8_t> ExpectedMessage(const std::uint8_t* original, std::size_t length, std::int32_t index) {
  std::vector<std::uint8_t> message(original, original + length);
  if (index > 0 && message[0] == kFramingFirst) message[0] = kFramingRepeat;
  return message;
}

void CheckPinRequests(const fakes::FakePropertySet& propertySet, const GUID& set, const std::uint8_t* original,
                      std::size_t length, std::int32_t transmissions) {
  const auto requests = propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC);
  FUZZ_CHECK(requests.size() == static_cast<std::size_t>(transmissions));
  for (std::int32_t i = 0; i < transmissions; ++i) {
    const fakes::ReceivedRequest& request = requests[static_cast<std::size_t>(i)];
    FUZZ_CHECK(request.set == set);
    FUZZ_CHECK(request.instance == fakes::Bytes(bdaext::kTunerExtDiSEqCInstanceLength, 0));
    FUZZ_CHECK(request.sent.size() == sizeof(bdaext::TunerExtDiSEqCBuffer));
    bdaext::TunerExtDiSEqCBuffer buffer{};
    std::memcpy(&buffer, request.sent.data(), sizeof(buffer));
    const auto expected = ExpectedMessage(original, length, i);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), buffer.message));
    FUZZ_CHECK(std::all_of(buffer.message + length, std::end(buffer.message), [](std::uint8_t b) { return b == 0; }));
    FUZZ_CHECK(buffer.length == length);
    FUZZ_CHECK(buffer.lastTransmission == (i == transmissions - 1 ? 1u : 0u));
  }
}

void CheckFilterRequests(const fakes::FakeFilterDriver& driver, const std::uint8_t* original, std::size_t length,
                         std::int32_t transmissions) {
  const auto requests = driver.requests(bdaext::KSPROPSETID_FilterDiSEqC);
  FUZZ_CHECK(requests.size() == static_cast<std::size_t>(transmissions));
  for (std::int32_t i = 0; i < transmissions; ++i) {
    const fakes::ReceivedRequest& request = requests[static_cast<std::size_t>(i)];
    FUZZ_CHECK(request.sent.size() == sizeof(bdaext::FilterDiSEqCRequest) && request.bufferNull);
    bdaext::FilterDiSEqCRequest sent{};
    std::memcpy(&sent, request.sent.data(), sizeof(sent));
    const auto expected = ExpectedMessage(original, length, i);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), sent.message));
    FUZZ_CHECK(sent.length == length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Roads roads;

  // Exactly the record's size on the heap, so that a read past its end is caught.
  const std::size_t recordBytes = std::min(size, sizeof(DiSEqCCommand));
  auto raw = std::make_unique<std::uint8_t[]>(sizeof(DiSEqCCommand));
  std::memcpy(raw.get(), data, recordBytes);
  FuzzedDataProvider controls(data + recordBytes, size - recordBytes);
  const int road = controls.ConsumeIntegralInRange(0, 2);
  const HRESULT result = controls.PickValueInArray(kResults);

  auto* command = reinterpret_cast<DiSEqCCommand*>(raw.get());
  if (command->count > kMaxCount) command->count %= kMaxCount + 1;
  if (command->pauseMs > kMaxPauseMs) command->pauseMs %= kMaxPauseMs + 1;
  std::uint8_t before[sizeof(DiSEqCCommand)];
  std::memcpy(before, raw.get(), sizeof(before));

  const bool valid = command->length > 0 && command->length <= static_cast<std::int32_t>(sizeof(command->message));
  const std::int32_t transmissions = valid ? std::max(command->count, 0) : 0;
  const std::size_t length = valid ? static_cast<std::size_t>(command->length) : 0;

  bool sent = false;
  switch (road) {
    case 0:
      roads.tunerA.propertySet.SetResultFor(bdaext::TUNEREXT_DISEQC, result);
      sent = roads.pinA->get()->SendDiSEqC(command);
      CheckPinRequests(roads.tunerA.propertySet, bdaext::KSPROPSETID_TunerExtA, before + 4, length, transmissions);
      roads.tunerA.propertySet.ClearRequests();
      break;
    case 1:
      roads.tunerB.propertySet.SetResultFor(bdaext::TUNEREXT_DISEQC, result);
      sent = roads.pinB->get()->SendDiSEqC(command);
      CheckPinRequests(roads.tunerB.propertySet, bdaext::KSPROPSETID_TunerExtB, before + 4, length, transmissions);
      roads.tunerB.propertySet.ClearRequests();
      break;
    default:
      roads.tunerFilter.driver.SetResult(result);
      sent = roads.filter->get()->SendDiSEqC(command);
      CheckFilterRequests(roads.tunerFilter.driver, before + 4, length, transmissions);
      roads.tunerFilter.driver.ClearRequests();
      break;
  }

  FUZZ_CHECK(sent == (transmissions > 0 && result == S_OK));
  // The plug-in writes only the first message byte, and only to turn the first framing into the repeat one.
  const std::size_t firstByte = offsetof(DiSEqCCommand, message);
  const std::uint8_t expectedFirst =
      transmissions > 0 && before[firstByte] == kFramingFirst ? kFramingRepeat : before[firstByte];
  FUZZ_CHECK(raw[firstByte] == expectedFirst);
  FUZZ_CHECK(std::memcmp(raw.get(), before, firstByte) == 0);
  FUZZ_CHECK(std::memcmp(raw.get() + firstByte + 1, before + firstByte + 1, sizeof(before) - firstByte - 1) == 0);
  return 0;
}
