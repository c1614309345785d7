// FakeFilterDriver: the vendor driver behind the filter's kernel handle, as KsSynchronousDeviceControl
// reaches it. It records every request byte for byte (input, and the output buffer as it came in),
// answers the MAC, identity and remote reads from what a test set, and returns a chosen result.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "bytes.h"
#include "fake_property_set.h"

namespace fakes {

struct DeviceRequest {
  ULONG ioControl;
  Bytes input;
  Bytes outputBefore;  // the output buffer's bytes as the plug-in preset them
  ULONG outputLength;
  bool outputNull;
  bool bytesReturnedZero;  // the bytes-returned variable was preset to 0
  std::thread::id thread;
  std::chrono::steady_clock::time_point at;

  // The property set at the start of the input (all the plug-in's requests begin with one).
  GUID set() const;
};

class FakeFilterDriver {
 public:
  void SetMac(const std::vector<std::uint8_t>& mac) { mac_ = mac; }
  void SetIdentity(std::uint32_t vendor, std::uint32_t product, std::uint8_t variant,
                   const std::vector<std::uint8_t>& tail = {0, 0, 0});
  // Result of every request; requests that fail still answer nothing.
  void SetResult(HRESULT result) { result_ = result; }
  // Results of the next requests for `set`, one each, in order; afterwards SetResult applies.
  void QueueResults(const GUID& set, const std::vector<HRESULT>& results);
  // With a failure result, still fill the output (a driver that answers and then reports an error).
  void SetAnswerOnFailure(bool answer) { answerOnFailure_ = answer; }
  // Makes each request take this long before it returns, as a slow driver would.
  void SetDelay(std::chrono::microseconds delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    delay_ = delay;
  }
  // The remote reads return these codes in order, then leave the preset output alone.
  void ScriptRemote(const std::vector<std::int32_t>& codes);
  // The remote reads answer these reports in order (a failed one writes nothing, a short one only
  // the bytes it returns), then leave the preset output alone.
  void ScriptRemoteReports(const std::vector<RemoteReport>& reports);
  bool WaitScriptServed(std::chrono::milliseconds timeout);
  // The same without waiting, for a test that lets simulated time run instead.
  bool ScriptServed() const;

  std::vector<DeviceRequest> requests() const;
  std::vector<DeviceRequest> requests(const GUID& set) const;
  void ClearRequests();

  HRESULT Handle(ULONG ioControl, void* input, ULONG inputLength, void* output, ULONG outputLength,
                 ULONG* bytesReturned);

 private:
  bool ServedLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable served_;
  std::optional<std::vector<std::uint8_t>> mac_;
  std::optional<std::vector<std::uint8_t>> identity_;
  HRESULT result_ = S_OK;
  std::vector<std::pair<GUID, std::deque<HRESULT>>> queuedResults_;
  bool answerOnFailure_ = false;
  std::chrono::microseconds delay_{0};
  std::deque<RemoteReport> script_;
  bool scripted_ = false;
  int readsAfterScript_ = 0;
  std::vector<DeviceRequest> requests_;
};

}  // namespace fakes
