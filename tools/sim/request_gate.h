// Where every request reaches the driver model. In simulated time it is a scheduling point, and the
// one-at-a-time running already keeps creation's result ahead of the worker's first request in the
// default order. In real time it is the creation gate, which holds the worker's requests back while
// the host is inside creation.
#pragma once

#include "simulation.h"
#include "tools/trace/creation_gate.h"

namespace sim {

class RequestGate {
 public:
  explicit RequestGate(Simulation* simulation) : simulation_(simulation) {}

  // By the host, around creation.
  void Close() {
    if (simulation_ == nullptr) creation_.Close();
  }
  void Open() {
    if (simulation_ == nullptr) creation_.Open();
  }
  // By every request, before the driver model answers it.
  void Pass() {
    if (simulation_ != nullptr) {
      simulation_->Point();
    } else {
      creation_.PassIfAllowed();
    }
  }

 private:
  Simulation* simulation_;
  tools::CreationGate creation_;
};

}  // namespace sim
