// A tuner on one of the three roads with an instance of the DLL over it. On the way out it destroys
// the instance and checks what every case must leave behind: each fake's references back where they
// began and the device handle the test lent still open.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakes/fake_host.h"
#include "fakes/tuners.h"
#include "plugin_dll.h"
#include "tools/request_words/names.h"

namespace wine_test {

using tools::Road;
using tools::RoadSet;

class RoadTuner {
 public:
  explicit RoadTuner(Road road) : road_(road) {
    if (road == Road::Filter) {
      filterTuner_ = std::make_unique<fakes::FilterTuner>();
    } else {
      pinTuner_ = std::make_unique<fakes::PinTuner>(tools::RoadSet(road));
    }
  }
  RoadTuner(const RoadTuner&) = delete;
  RoadTuner& operator=(const RoadTuner&) = delete;
  ~RoadTuner() {
    instance_.reset();
    if (pinTuner_) {
      EXPECT_TRUE(pinTuner_->refsAtStart());
    } else {
      EXPECT_TRUE(filterTuner_->refsAtStart());
      EXPECT_TRUE(filterTuner_->handle.isOpen());
    }
  }

  // Creates the instance; a test scripts the driver before this, as the worker starts at once.
  Instance& Create() {
    instance_ = std::make_unique<Instance>(&host_, filter());
    return *instance_;
  }
  void Destroy() { instance_.reset(); }

  Road road() const { return road_; }
  fakes::FakeHost& host() { return host_; }
  fakes::FakePropertySet& propertySet() { return pinTuner_->propertySet; }
  fakes::FakeFilterDriver& driver() { return filterTuner_->driver; }

 private:
  IBaseFilter* filter() { return pinTuner_ ? &pinTuner_->filter : &filterTuner_->filter; }

  Road road_;
  fakes::FakeHost host_;
  std::unique_ptr<fakes::PinTuner> pinTuner_;
  std::unique_ptr<fakes::FilterTuner> filterTuner_;
  std::unique_ptr<Instance> instance_;
};

}  // namespace wine_test
