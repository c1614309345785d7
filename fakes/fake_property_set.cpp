#include "fake_property_set.h"

#include <platform/ks_ids.h>

#include <algorithm>
#include <cstring>

namespace fakes {
namespace {

constexpr DWORD kRemoteCodeProperty = 3;
constexpr std::uint32_t kNoKey = 0xFFFF;
// The remote's value: two words, the code in the second.
constexpr ULONG kWordLength = 4;
constexpr ULONG kValueLength = 2 * kWordLength;

using Kind = tools::DriverRequest::Kind;

// A Set or Get as it came to the driver: Set's value as sent, Get's value buffer as it came in, the
// instance data, and whether the two were one buffer.
ReceivedRequest Arrived(Kind kind, const GUID& set, DWORD id, const void* instanceData, DWORD instanceLength,
                        const void* propertyData, DWORD dataLength) {
  ReceivedRequest request;
  static_cast<tools::DriverRequest&>(request) =
      tools::PinRequest(kind, tools::kUnknownPin, set, id, instanceLength, propertyData, dataLength);
  if (kind == Kind::Get) request.before = request.answer;
  request.instance = CopyBytes(instanceData, instanceLength);
  request.length = dataLength;
  request.sameBuffer = instanceData != nullptr && instanceData == propertyData;
  request.thread = std::this_thread::get_id();
  request.at = std::chrono::steady_clock::now();
  return request;
}

}  // namespace

FakePropertySet::Key FakePropertySet::MakeKey(const GUID& set, DWORD id) {
  std::uint64_t tail = 0;
  std::memcpy(&tail, set.Data4, sizeof(tail));
  return Key{static_cast<std::uint32_t>(set.Data1), set.Data2, set.Data3, tail, id};
}

void FakePropertySet::SetSupport(const GUID& set, DWORD id, DWORD support, HRESULT result) {
  std::lock_guard<std::mutex> lock(mutex_);
  support_[MakeKey(set, id)] = Support{support, result};
}

void FakePropertySet::SupportTunerExt(const GUID& set) {
  SetSupport(set, 0, KSPROPERTY_SUPPORT_SET);
  SetSupport(set, 1, KSPROPERTY_SUPPORT_GET);
  SetSupport(set, 2, KSPROPERTY_SUPPORT_SET);
  SetSupport(set, 3, KSPROPERTY_SUPPORT_GET);
  SetSupport(set, 4, KSPROPERTY_SUPPORT_SET);
}

void FakePropertySet::SetResultFor(DWORD id, HRESULT result) {
  std::lock_guard<std::mutex> lock(mutex_);
  setResults_[id] = result;
}

void FakePropertySet::QueueResultsFor(DWORD id, const std::vector<HRESULT>& results) {
  std::lock_guard<std::mutex> lock(mutex_);
  queuedResults_[id].assign(results.begin(), results.end());
}

void FakePropertySet::SetDelay(std::chrono::microseconds delay) {
  std::lock_guard<std::mutex> lock(mutex_);
  delay_ = delay;
}

void FakePropertySet::ScriptRemote(const std::vector<RemoteReport>& reports) { remote_.Set(reports); }

bool FakePropertySet::WaitScriptServed(std::chrono::milliseconds timeout) { return remote_.WaitServed(timeout); }

bool FakePropertySet::ScriptServed() const { return remote_.Served(); }

std::vector<ReceivedRequest> FakePropertySet::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<ReceivedRequest> FakePropertySet::requests(Kind kind, DWORD id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ReceivedRequest> matching;
  for (const ReceivedRequest& request : requests_) {
    if (request.kind == kind && request.id == id) matching.push_back(request);
  }
  return matching;
}

void FakePropertySet::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The storage goes too: clear() keeps the capacity, and a run that made more requests than the one
  // before it would leave a grown buffer behind in a test that weighs the heap.
  std::vector<ReceivedRequest>().swap(requests_);
}

void FakePropertySet::Record(ReceivedRequest request, HRESULT result) {
  request.result = result;
  requests_.push_back(std::move(request));
}

HRESULT STDMETHODCALLTYPE FakePropertySet::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == platform::kIidKsPropertySet || iid == platform::kIidUnknown) {
    AddRef();
    *object = static_cast<IKsPropertySet*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE FakePropertySet::Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength,
                                               LPVOID propertyData, DWORD dataLength) {
  std::chrono::microseconds delay{0};
  HRESULT result = S_OK;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ReceivedRequest request = Arrived(Kind::Set, set, id, instanceData, instanceLength, propertyData, dataLength);
    auto found = setResults_.find(id);
    if (found != setResults_.end()) result = found->second;
    auto queued = queuedResults_.find(id);
    if (queued != queuedResults_.end() && !queued->second.empty()) {
      result = queued->second.front();
      queued->second.pop_front();
    }
    Record(std::move(request), result);
    delay = delay_;
  }
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  return result;
}

HRESULT STDMETHODCALLTYPE FakePropertySet::Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength,
                                               LPVOID propertyData, DWORD dataLength, DWORD* bytesReturned) {
  std::lock_guard<std::mutex> lock(mutex_);
  ReceivedRequest request = Arrived(Kind::Get, set, id, instanceData, instanceLength, propertyData, dataLength);
  if (id != kRemoteCodeProperty || propertyData == nullptr || dataLength < kValueLength) {
    Record(std::move(request), E_NOTIMPL);
    return E_NOTIMPL;
  }
  const RemoteReport report = remote_.Next().value_or(RemoteReport{S_OK, kNoKey});
  // A failed read leaves the value as it was, as the driver would; a short one writes only as much of
  // the code, in the second word, as the bytes it says it returned reach. The first word, which the
  // plug-in does not read, is left as it came.
  if (report.result == S_OK) {
    const ULONG returned = std::min<ULONG>(report.returned, kValueLength);
    auto* value = static_cast<std::uint8_t*>(propertyData);
    if (returned > kWordLength) std::memcpy(value + kWordLength, &report.code, returned - kWordLength);
    if (bytesReturned != nullptr) *bytesReturned = returned;
    request.answer = CopyBytes(propertyData, dataLength);
    request.bytesReturned = returned;
  }
  Record(std::move(request), report.result);
  return report.result;
}

HRESULT STDMETHODCALLTYPE FakePropertySet::QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) {
  std::lock_guard<std::mutex> lock(mutex_);
  ReceivedRequest request = Arrived(Kind::QuerySupported, set, id, nullptr, 0, nullptr, 0);
  auto found = support_.find(MakeKey(set, id));
  if (found == support_.end()) {
    Record(std::move(request), E_NOTIMPL);
    return E_NOTIMPL;
  }
  if (typeSupport != nullptr) *typeSupport = found->second.support;
  request.support = found->second.support;
  Record(std::move(request), found->second.result);
  return found->second.result;
}

}  // namespace fakes
