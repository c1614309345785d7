// FakePropertySet: the IKsPropertySet of a tuner pin, with the vendor driver behind it. It answers
// QuerySupported from a table, records every Set and Get byte for byte with the calling thread, and
// serves a script of remote-control reports to TUNEREXT_REMOTE_CODE reads.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "bytes.h"
#include "com_extras.h"
#include "ref_counted.h"

namespace fakes {

struct PropertyRequest {
  enum class Kind { QuerySupported, Set, Get };
  Kind kind;
  GUID set;
  DWORD id;
  Bytes instance;     // Set and Get: the instance data as passed
  Bytes value;        // Set: the value as passed; Get: the value buffer as it came in
  DWORD valueLength;  // the length passed with the value
  bool sameBuffer;    // Set and Get: instance data and value were one buffer
  std::thread::id thread;
  std::chrono::steady_clock::time_point at;
};

// One report of the remote receiver: the result of the read, the key code, and how many bytes the
// driver says it returned. On the pin road the code is the second word of an 8-byte value, written
// only by a whole read, so a short one leaves the code as the buffer held it; on the filter road the
// code is the whole 4-byte reply, of which a short read writes the bytes it returns. A failed read
// writes nothing.
struct RemoteReport {
  HRESULT result;
  std::uint32_t code;
  ULONG returned = kWholeReport;

  static constexpr ULONG kWholeReport = 0xFFFFFFFF;  // the whole value of the road
};

class FakePropertySet : public ComExtras<IKsPropertySet>, public RefCounted {
 public:
  // What QuerySupported answers for (set, id); unlisted pairs answer E_NOTIMPL with support 0.
  void SetSupport(const GUID& set, DWORD id, DWORD support, HRESULT result = S_OK);
  // The five properties with exactly the support the plug-in requires.
  void SupportTunerExt(const GUID& set);

  // Result of Set requests for `id` (all sets); S_OK unless given.
  void SetResultFor(DWORD id, HRESULT result);
  // Results of the next Set requests for `id`, one each, in order; afterwards SetResultFor applies.
  void QueueResultsFor(DWORD id, const std::vector<HRESULT>& results);
  // Makes each Set take this long before it returns, as a slow driver would.
  void SetDelay(std::chrono::microseconds delay);

  // Reports that TUNEREXT_REMOTE_CODE reads return, in order; once they are used up every read
  // answers no-key (0xFFFF) with S_OK.
  void ScriptRemote(const std::vector<RemoteReport>& reports);
  // Waits until the script is used up and one read more has come, which means that the worker has
  // finished with the last scripted report. False on time-out.
  bool WaitScriptServed(std::chrono::milliseconds timeout);
  // The same without waiting, for a test that lets simulated time run instead.
  bool ScriptServed() const;

  std::vector<PropertyRequest> requests() const;
  std::vector<PropertyRequest> requests(PropertyRequest::Kind kind, DWORD id) const;
  void ClearRequests();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength) override;
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength, DWORD* bytesReturned) override;
  HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) override;

 private:
  struct Support {
    DWORD support;
    HRESULT result;
  };
  using Key = std::tuple<std::uint32_t, std::uint16_t, std::uint16_t, std::uint64_t, DWORD>;
  static Key MakeKey(const GUID& set, DWORD id);
  void Record(PropertyRequest request);

  bool ServedLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable served_;
  std::map<Key, Support> support_;
  std::map<DWORD, HRESULT> setResults_;
  std::map<DWORD, std::deque<HRESULT>> queuedResults_;
  std::chrono::microseconds delay_{0};
  std::deque<RemoteReport> script_;
  bool scripted_ = false;
  int readsAfterScript_ = 0;
  std::vector<PropertyRequest> requests_;
};

}  // namespace fakes
