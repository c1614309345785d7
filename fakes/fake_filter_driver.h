// FakeFilterDriver: the vendor driver behind the filter's kernel handle, as KsSynchronousDeviceControl
// reaches it. It records every request with its answer byte for byte (and the output buffer as it
// came in), answers the MAC, identity and remote reads from what a test set, and returns a chosen
// result.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "received_request.h"
#include "remote_script.h"

namespace fakes {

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

  // Each request's set is the one its input starts with (all the plug-in's requests begin with one).
  std::vector<ReceivedRequest> requests() const;
  std::vector<ReceivedRequest> requests(const GUID& set) const;
  void ClearRequests();

  HRESULT Handle(ULONG ioControl, void* input, ULONG inputLength, void* output, ULONG outputLength,
                 ULONG* bytesReturned);

 private:
  // Writes the answer to a request for `set` into its output: the MAC, the identity, or the remote's report.
  void Answer(const GUID& set, const std::optional<RemoteReport>& report, void* output, ULONG outputLength,
              ULONG* bytesReturned) const;

  mutable std::mutex mutex_;
  std::optional<std::vector<std::uint8_t>> mac_;
  std::optional<std::vector<std::uint8_t>> identity_;
  HRESULT result_ = S_OK;
  std::vector<std::pair<GUID, std::deque<HRESULT>>> queuedResults_;
  bool answerOnFailure_ = false;
  std::chrono::microseconds delay_{0};
  RemoteScript remote_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace fakes
