#include "fake_filter_driver.h"

#include <algorithm>
#include <cstring>

#include "device/property_sets.h"

namespace fakes {

void FakeFilterDriver::SetIdentity(std::uint32_t vendor, std::uint32_t product, std::uint8_t variant,
                                   const std::vector<std::uint8_t>& tail) {
  std::vector<std::uint8_t> bytes(12, 0);
  std::memcpy(bytes.data(), &vendor, 4);
  std::memcpy(bytes.data() + 4, &product, 4);
  bytes[8] = variant;
  for (std::size_t i = 0; i < tail.size() && i < 3; ++i) bytes[9 + i] = tail[i];
  identity_ = bytes;
}

void FakeFilterDriver::QueueResults(const GUID& set, const std::vector<HRESULT>& results) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [queuedSet, queue] : queuedResults_) {
    if (queuedSet == set) {
      queue.assign(results.begin(), results.end());
      return;
    }
  }
  queuedResults_.emplace_back(set, std::deque<HRESULT>(results.begin(), results.end()));
}

void FakeFilterDriver::ScriptRemote(const std::vector<std::int32_t>& codes) {
  std::vector<RemoteReport> reports;
  for (std::int32_t code : codes) reports.push_back({S_OK, static_cast<std::uint32_t>(code)});
  ScriptRemoteReports(reports);
}

void FakeFilterDriver::ScriptRemoteReports(const std::vector<RemoteReport>& reports) { remote_.Set(reports); }

bool FakeFilterDriver::WaitScriptServed(std::chrono::milliseconds timeout) { return remote_.WaitServed(timeout); }

bool FakeFilterDriver::ScriptServed() const { return remote_.Served(); }

std::vector<ReceivedRequest> FakeFilterDriver::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<ReceivedRequest> FakeFilterDriver::requests(const GUID& set) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ReceivedRequest> matching;
  for (const ReceivedRequest& request : requests_) {
    if (request.set == set) matching.push_back(request);
  }
  return matching;
}

void FakeFilterDriver::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The storage goes too: clear() keeps the capacity, and a run that made more requests than the one
  // before it would leave a grown buffer behind in a test that weighs the heap.
  std::vector<ReceivedRequest>().swap(requests_);
}

HRESULT FakeFilterDriver::Handle(ULONG ioControl, void* input, ULONG inputLength, void* output, ULONG outputLength,
                                 ULONG* bytesReturned) {
  std::chrono::microseconds delay{0};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delay = delay_;
  }
  // Outside the lock, so that a slow request does not hold up the test's own look at the requests.
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  std::lock_guard<std::mutex> lock(mutex_);
  ReceivedRequest request;
  static_cast<tools::DriverRequest&>(request) =
      tools::DeviceControlRequest(ioControl, input, inputLength, output, outputLength);
  request.before = request.answer;
  request.length = outputLength;
  request.bufferNull = output == nullptr;
  request.bytesReturnedZero = bytesReturned != nullptr && *bytesReturned == 0;
  request.thread = std::this_thread::get_id();
  request.at = std::chrono::steady_clock::now();
  std::optional<RemoteReport> report;
  if (request.set == bdaext::KSPROPSETID_FilterRemote) report = remote_.Next();
  HRESULT result = result_;
  if (report && report->result != S_OK) result = report->result;
  for (auto& [queuedSet, queue] : queuedResults_) {
    if (queuedSet == request.set && !queue.empty()) {
      result = queue.front();
      queue.pop_front();
    }
  }
  if (SUCCEEDED(result) || answerOnFailure_) Answer(request.set, report, output, outputLength, bytesReturned);
  request.answer = CopyBytes(output, outputLength);
  request.bytesReturned = bytesReturned != nullptr ? *bytesReturned : 0;
  request.result = result;
  requests_.push_back(std::move(request));
  return result;
}

void FakeFilterDriver::Answer(const GUID& set, const std::optional<RemoteReport>& report, void* output,
                              ULONG outputLength, ULONG* bytesReturned) const {
  auto answer = [&](const std::vector<std::uint8_t>& bytes) {
    if (output == nullptr) return;
    // An empty answer (a zero-length MAC) copies nothing: memcpy may not be given its null data.
    if (!bytes.empty()) std::memcpy(output, bytes.data(), bytes.size() < outputLength ? bytes.size() : outputLength);
    if (bytesReturned != nullptr) *bytesReturned = static_cast<ULONG>(bytes.size());
  };
  if (set == bdaext::KSPROPSETID_FilterMac && mac_) {
    answer(*mac_);
  } else if (set == bdaext::KSPROPSETID_FilterDeviceId && identity_) {
    answer(*identity_);
  } else if (report) {
    Bytes reply = BytesOf(report->code);
    reply.resize(std::min<std::size_t>(report->returned, reply.size()));
    answer(reply);
  }
}

}  // namespace fakes
