#include "fake_filter_driver.h"

#include <algorithm>
#include <cstring>

#include "device/property_sets.h"

namespace fakes {

GUID DeviceRequest::set() const {
  GUID guid{};
  if (input.size() >= sizeof(GUID)) std::memcpy(&guid, input.data(), sizeof(GUID));
  return guid;
}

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

void FakeFilterDriver::ScriptRemoteReports(const std::vector<RemoteReport>& reports) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.assign(reports.begin(), reports.end());
  scripted_ = true;
  readsAfterScript_ = 0;
}

bool FakeFilterDriver::WaitScriptServed(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return served_.wait_for(lock, timeout, [this] { return ServedLocked(); });
}

bool FakeFilterDriver::ScriptServed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ServedLocked();
}

bool FakeFilterDriver::ServedLocked() const { return scripted_ && script_.empty() && readsAfterScript_ > 0; }

std::vector<DeviceRequest> FakeFilterDriver::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<DeviceRequest> FakeFilterDriver::requests(const GUID& set) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<DeviceRequest> matching;
  for (const DeviceRequest& request : requests_) {
    if (request.set() == set) matching.push_back(request);
  }
  return matching;
}

void FakeFilterDriver::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The storage goes too: clear() keeps the capacity, and a run that made more requests than the one
  // before it would leave a grown buffer behind in a test that weighs the heap.
  std::vector<DeviceRequest>().swap(requests_);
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
  DeviceRequest request{ioControl,
                        CopyBytes(input, inputLength),
                        CopyBytes(output, outputLength),
                        outputLength,
                        output == nullptr,
                        bytesReturned != nullptr && *bytesReturned == 0,
                        std::this_thread::get_id(),
                        std::chrono::steady_clock::now()};
  const GUID set = request.set();
  requests_.push_back(std::move(request));
  const bool remote = set == bdaext::KSPROPSETID_FilterRemote;
  if (remote && script_.empty() && scripted_) {
    ++readsAfterScript_;
    served_.notify_all();
  }
  HRESULT result = result_;
  std::optional<RemoteReport> report;
  if (remote && !script_.empty()) {
    report = script_.front();
    script_.pop_front();
    if (report->result != S_OK) result = report->result;
  }
  for (auto& [queuedSet, queue] : queuedResults_) {
    if (queuedSet == set && !queue.empty()) {
      result = queue.front();
      queue.pop_front();
    }
  }
  if (FAILED(result) && !answerOnFailure_) return result;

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
  return result;
}

}  // namespace fakes
