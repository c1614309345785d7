// The fake tuners' C interface (host_fakes.h): the shared fakes of the Wine suites, built with
// mingw-w64 into a DLL that the Microsoft-ABI host program loads beside the plug-in.
// The standard headers come first: the DirectShow headers that the fakes include deprecate some of
// the C library's names that <string> uses.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host_fakes.h"

#include "fakes/diseqc_cases.h"
#include "fakes/tuners.h"
#include "tools/driver_request/road.h"

// Keeps a fake tuner behind a handle that C callers can hold, and answers their questions from the
// requests its fake driver recorded. The constructor builds exactly one of the two tuner kinds,
// and the functions below tell the roads apart by which pointer is set. DiSEqC counts and indexes
// are worked out afresh from the record at each call, so an index holds only until
// HostFakes_ClearRequests. Apart from HostFakes_DestroyTuner, functions taking a handle need it
// non-null.
struct HostFakesTuner {
  explicit HostFakesTuner(tools::Road road) : road(road) {
    if (road == tools::Road::Filter) {
      filterTuner = std::make_unique<fakes::FilterTuner>();
    } else {
      pinTuner = std::make_unique<fakes::PinTuner>(tools::RoadSet(road));
    }
  }

  // Each transmission's bytes, or an empty string for one whose fixed parts are wrong.
  std::vector<fakes::Bytes> Transmissions() const {
    std::vector<fakes::Bytes> sent;
    if (filterTuner) {
      for (const fakes::ReceivedRequest& request : filterTuner->driver.requests(bdaext::KSPROPSETID_FilterDiSEqC)) {
        // A request with wrong fixed parts still gets an entry, an empty one, so that the count
        // and the indexes keep the order of arrival.
        const bool fixed = request.ioControl == IOCTL_KS_PROPERTY && request.bufferNull && request.length == 0;
        sent.push_back(fixed ? request.sent : fakes::Bytes{});
      }
      return sent;
    }
    for (const fakes::ReceivedRequest& request :
         pinTuner->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC)) {
      // Here the fixed parts are the road's own property set, 32 zero bytes of instance data, and
      // a stated length equal to the bytes sent.
      const bool fixed = request.set == tools::RoadSet(road) && request.instance == fakes::Bytes(32, 0) &&
                         request.length == request.sent.size();
      sent.push_back(fixed ? request.sent : fakes::Bytes{});
    }
    return sent;
  }

  tools::Road road;
  std::unique_ptr<fakes::PinTuner> pinTuner;
  std::unique_ptr<fakes::FilterTuner> filterTuner;
};

namespace {

// Leaves `*road` untouched for an unknown number, so callers must look at the result first.
bool RoadOf(int number, tools::Road* road) {
  switch (number) {
    case kHostFakesPinA:
      *road = tools::Road::PinA;
      return true;
    case kHostFakesPinB:
      *road = tools::Road::PinB;
      return true;
    case kHostFakesFilter:
      *road = tools::Road::Filter;
      return true;
    default:
      return false;
  }
}

int CopyOut(const fakes::Bytes& bytes, unsigned char* out, int capacity) {
  // Empty bytes stand for a malformed transmission, hence -1 and not a length of 0. Nothing is
  // copied in part: 160 bytes into a capacity of 159 give -1 and leave `out` as it was.
  if (bytes.empty() || out == nullptr || capacity < static_cast<int>(bytes.size())) return -1;
  std::copy(bytes.begin(), bytes.end(), out);
  return static_cast<int>(bytes.size());
}

}  // namespace

extern "C" {

HostFakesTuner* HostFakes_CreateTuner(int road) {
  tools::Road chosen = tools::Road::PinA;
  if (!RoadOf(road, &chosen)) return nullptr;
  return new (std::nothrow) HostFakesTuner(chosen);
}

void HostFakes_DestroyTuner(HostFakesTuner* tuner) { delete tuner; }

void* HostFakes_Filter(HostFakesTuner* tuner) {
  // Converted to IBaseFilter* before void*, because the caller turns the void* back into exactly
  // that type; a direct conversion from the fake's class could yield a different address.
  IBaseFilter* filter = tuner->filterTuner ? &tuner->filterTuner->filter : &tuner->pinTuner->filter;
  return filter;
}

int HostFakes_RefsAtStart(HostFakesTuner* tuner) {
  if (tuner->filterTuner) return tuner->filterTuner->refsAtStart() && tuner->filterTuner->handle.isOpen() ? 1 : 0;
  return tuner->pinTuner->refsAtStart() ? 1 : 0;
}

int HostFakes_DiSEqCCount(HostFakesTuner* tuner) { return static_cast<int>(tuner->Transmissions().size()); }

int HostFakes_DiSEqCRequest(HostFakesTuner* tuner, int index, unsigned char* out, int capacity) {
  const std::vector<fakes::Bytes> sent = tuner->Transmissions();
  if (index < 0 || index >= static_cast<int>(sent.size())) return -1;
  return CopyOut(sent[static_cast<std::size_t>(index)], out, capacity);
}

int HostFakes_ExpectedDiSEqC(int road, const unsigned char* message, int length, int last, unsigned char* out,
                             int capacity) {
  tools::Road chosen = tools::Road::PinA;
  if (!RoadOf(road, &chosen) || message == nullptr || length <= 0) return -1;
  const fakes::Bytes bytes(message, message + length);
  return CopyOut(diseqc_cases::ExpectedRaw(chosen, bytes, last != 0), out, capacity);
}

int HostFakes_ReceiverSwitches(HostFakesTuner* tuner, unsigned char* out, int capacity) {
  if (!tuner->pinTuner) return 0;
  const auto switches =
      tuner->pinTuner->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL);
  // Copying stops at `capacity` but the result is the full number: five switches with room for
  // three write three bytes and return 5.
  for (std::size_t i = 0; i < switches.size() && static_cast<int>(i) < capacity; ++i) {
    // A value that is not exactly one byte long shows up as 0, which is neither on (1) nor off
    // (2).
    out[i] = switches[i].sent.size() == 1 ? switches[i].sent[0] : 0;
  }
  return static_cast<int>(switches.size());
}

void HostFakes_ScriptKeys(HostFakesTuner* tuner, int code, int count) {
  // A negative count would turn into a huge size in the casts below.
  if (count < 0) count = 0;
  if (tuner->filterTuner) {
    tuner->filterTuner->driver.ScriptRemote(std::vector<std::int32_t>(static_cast<std::size_t>(count), code));
  } else {
    tuner->pinTuner->propertySet.ScriptRemote(std::vector<fakes::RemoteReport>(
        static_cast<std::size_t>(count), fakes::RemoteReport{S_OK, static_cast<std::uint32_t>(code)}));
  }
}

int HostFakes_RemotePolls(HostFakesTuner* tuner) {
  if (tuner->filterTuner) {
    return static_cast<int>(tuner->filterTuner->driver.requests(bdaext::KSPROPSETID_FilterRemote).size());
  }
  // Only reads of the remote code count here; the receiver switches are sets of another property
  // and stay out.
  return static_cast<int>(
      tuner->pinTuner->propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE).size());
}

void HostFakes_ClearRequests(HostFakesTuner* tuner) {
  if (tuner->filterTuner) {
    tuner->filterTuner->driver.ClearRequests();
  } else {
    tuner->pinTuner->propertySet.ClearRequests();
  }
}
}
