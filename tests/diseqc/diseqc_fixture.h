// A tuner on each road with an instance over it, and the DiSEqC transmissions its driver received,
// in a form the tests compare byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/property_sets.h"
#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "plugin/exports.h"
#include "tests/support/destroy.h"
#include "tools/request_words/names.h"

namespace diseqc_test {

using tools::Road;
using tools::RoadName;

// One transmission as the driver saw it.
struct Transmission {
  fakes::Bytes message;  // the message bytes the driver found (length as stated in the request)
  fakes::Bytes raw;      // the whole value (pin road) or input (filter road)
  int last = -1;         // the last-transmission word (pin road only)
  std::chrono::steady_clock::time_point at;
};

class Tuner {
 public:
  explicit Tuner(Road road) : road_(road) {
    if (road == Road::Filter) {
      filterTuner_ = std::make_unique<fakes::FilterTuner>();
    } else {
      pinTuner_ = std::make_unique<fakes::PinTuner>(set());
    }
    instance_ = BdaExt_CreateInstance2(&host_, nullptr, filter());
  }
  Tuner(const Tuner&) = delete;
  Tuner& operator=(const Tuner&) = delete;
  ~Tuner() {
    fakes::DestroyWithinBound(instance_);
    if (pinTuner_) {
      EXPECT_TRUE(pinTuner_->refsAtStart());
    }
    if (filterTuner_) {
      EXPECT_TRUE(filterTuner_->refsAtStart());
      EXPECT_TRUE(filterTuner_->handle.isOpen());
    }
  }

  bdaext::IBdaExtInterface* instance() const { return instance_; }
  fakes::FakePropertySet& propertySet() { return pinTuner_->propertySet; }
  fakes::FakeFilterDriver& driver() { return filterTuner_->driver; }
  fakes::FakeHost& host() { return host_; }

  // The driver's answer to DiSEqC requests.
  void RejectDiSEqC(HRESULT result) {
    if (road_ == Road::Filter) {
      driver().SetResult(result);
    } else {
      propertySet().SetResultFor(bdaext::TUNEREXT_DISEQC, result);
    }
  }

  // The driver's answers to the next DiSEqC requests, one each; afterwards it accepts them.
  void QueueDiSEqCResults(const std::vector<HRESULT>& results) {
    if (road_ == Road::Filter) {
      driver().QueueResults(bdaext::KSPROPSETID_FilterDiSEqC, results);
    } else {
      propertySet().QueueResultsFor(bdaext::TUNEREXT_DISEQC, results);
    }
  }

  // Reads of the remote receiver the worker has made so far.
  std::size_t remoteReads() const {
    if (road_ == Road::Filter) return filterTuner_->driver.requests(bdaext::KSPROPSETID_FilterRemote).size();
    return pinTuner_->propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE).size();
  }

  std::vector<Transmission> transmissions() const {
    std::vector<Transmission> result;
    if (road_ == Road::Filter) {
      for (const fakes::ReceivedRequest& request : filterTuner_->driver.requests(bdaext::KSPROPSETID_FilterDiSEqC)) {
        EXPECT_EQ(IOCTL_KS_PROPERTY, request.ioControl);
        EXPECT_TRUE(request.bufferNull);
        EXPECT_EQ(0u, request.length);
        EXPECT_TRUE(request.bytesReturnedZero);
        EXPECT_EQ(sizeof(bdaext::FilterDiSEqCRequest), request.sent.size());
        if (request.sent.size() != sizeof(bdaext::FilterDiSEqCRequest)) continue;
        bdaext::FilterDiSEqCRequest decoded{};
        std::memcpy(&decoded, request.sent.data(), sizeof(decoded));
        const std::size_t n = decoded.length <= 256 ? decoded.length : 256;
        result.push_back(
            Transmission{fakes::Bytes(decoded.message, decoded.message + n), request.sent, -1, request.at});
      }
    } else {
      for (const fakes::ReceivedRequest& request :
           pinTuner_->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC)) {
        EXPECT_TRUE(request.set == set());
        EXPECT_EQ(fakes::Bytes(32, 0), request.instance);
        EXPECT_EQ(160u, request.length);
        if (request.sent.size() != sizeof(bdaext::TunerExtDiSEqCBuffer)) continue;
        bdaext::TunerExtDiSEqCBuffer decoded{};
        std::memcpy(&decoded, request.sent.data(), sizeof(decoded));
        const std::size_t n = decoded.length <= 151 ? decoded.length : 151;
        result.push_back(Transmission{fakes::Bytes(decoded.message, decoded.message + n), request.sent,
                                      static_cast<int>(decoded.lastTransmission), request.at});
      }
    }
    return result;
  }

 private:
  GUID set() const { return tools::RoadSet(road_); }
  IBaseFilter* filter() { return road_ == Road::Filter ? &filterTuner_->filter : &pinTuner_->filter; }

  Road road_;
  fakes::FakeHost host_;
  std::unique_ptr<fakes::PinTuner> pinTuner_;
  std::unique_ptr<fakes::FilterTuner> filterTuner_;
  bdaext::IBdaExtInterface* instance_ = nullptr;
};

}  // namespace diseqc_test
