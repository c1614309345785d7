// FakePropertySet: the IKsPropertySet of a tuner pin, with the vendor driver behind it. It answers
// QuerySupported from a table, records every request with its answer byte for byte, how the buffers
// came and the calling thread, and serves a script of remote-control reports to TUNEREXT_REMOTE_CODE
// reads.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "com_extras.h"
#include "received_request.h"
#include "ref_counted.h"
#include "remote_script.h"

namespace fakes {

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

  std::vector<ReceivedRequest> requests() const;
  std::vector<ReceivedRequest> requests(tools::DriverRequest::Kind kind, DWORD id) const;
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
  void Record(ReceivedRequest request, HRESULT result);

  mutable std::mutex mutex_;
  std::map<Key, Support> support_;
  std::map<DWORD, HRESULT> setResults_;
  std::map<DWORD, std::deque<HRESULT>> queuedResults_;
  std::chrono::microseconds delay_{0};
  RemoteScript remote_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace fakes
