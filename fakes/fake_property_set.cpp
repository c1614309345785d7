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

// A Set or Get as the driver saw it: both buffers copied as they came in.
PropertyRequest AccessRequest(PropertyRequest::Kind kind, const GUID& set, DWORD id, const void* instanceData,
                              DWORD instanceLength, const void* propertyData, DWORD dataLength) {
  return PropertyRequest{kind,
                         set,
                         id,
                         CopyBytes(instanceData, instanceLength),
                         CopyBytes(propertyData, dataLength),
                         dataLength,
                         instanceData != nullptr && instanceData == propertyData,
                         {},
                         {}};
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

void FakePropertySet::ScriptRemote(const std::vector<RemoteReport>& reports) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.assign(reports.begin(), reports.end());
  scripted_ = true;
  readsAfterScript_ = 0;
}

bool FakePropertySet::WaitScriptServed(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return served_.wait_for(lock, timeout, [this] { return ServedLocked(); });
}

bool FakePropertySet::ScriptServed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ServedLocked();
}

bool FakePropertySet::ServedLocked() const { return scripted_ && script_.empty() && readsAfterScript_ > 0; }

std::vector<PropertyRequest> FakePropertySet::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<PropertyRequest> FakePropertySet::requests(PropertyRequest::Kind kind, DWORD id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<PropertyRequest> matching;
  for (const PropertyRequest& request : requests_) {
    if (request.kind == kind && request.id == id) matching.push_back(request);
  }
  return matching;
}

void FakePropertySet::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The storage goes too: clear() keeps the capacity, and a run that made more requests than the one
  // before it would leave a grown buffer behind in a test that weighs the heap.
  std::vector<PropertyRequest>().swap(requests_);
}

void FakePropertySet::Record(PropertyRequest request) {
  request.thread = std::this_thread::get_id();
  request.at = std::chrono::steady_clock::now();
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
    Record(AccessRequest(PropertyRequest::Kind::Set, set, id, instanceData, instanceLength, propertyData, dataLength));
    auto found = setResults_.find(id);
    if (found != setResults_.end()) result = found->second;
    auto queued = queuedResults_.find(id);
    if (queued != queuedResults_.end() && !queued->second.empty()) {
      result = queued->second.front();
      queued->second.pop_front();
    }
    delay = delay_;
  }
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  return result;
}

HRESULT STDMETHODCALLTYPE FakePropertySet::Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength,
                                               LPVOID propertyData, DWORD dataLength, DWORD* bytesReturned) {
  std::lock_guard<std::mutex> lock(mutex_);
  Record(AccessRequest(PropertyRequest::Kind::Get, set, id, instanceData, instanceLength, propertyData, dataLength));
  if (id != kRemoteCodeProperty || propertyData == nullptr || dataLength < kValueLength) return E_NOTIMPL;

  RemoteReport report{S_OK, kNoKey};
  if (!script_.empty()) {
    report = script_.front();
    script_.pop_front();
  } else if (scripted_) {
    ++readsAfterScript_;
    served_.notify_all();
  }
  // A failed read leaves the value as it was, as the driver would; a short one writes only as much of
  // the code, in the second word, as the bytes it says it returned reach. The first word, which the
  // plug-in does not read, is left as it came.
  if (report.result == S_OK) {
    const ULONG returned = std::min<ULONG>(report.returned, kValueLength);
    auto* value = static_cast<std::uint8_t*>(propertyData);
    if (returned > kWordLength) std::memcpy(value + kWordLength, &report.code, returned - kWordLength);
    if (bytesReturned != nullptr) *bytesReturned = returned;
  }
  return report.result;
}

HRESULT STDMETHODCALLTYPE FakePropertySet::QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) {
  std::lock_guard<std::mutex> lock(mutex_);
  Record(PropertyRequest{PropertyRequest::Kind::QuerySupported, set, id, {}, {}, 0, false, {}, {}});
  auto found = support_.find(MakeKey(set, id));
  if (found == support_.end()) return E_NOTIMPL;
  if (typeSupport != nullptr) *typeSupport = found->second.support;
  return found->second.result;
}

}  // namespace fakes
