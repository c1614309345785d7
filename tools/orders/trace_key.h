// The key of a run's prefix by its Mazurkiewicz trace: the steps it holds and, for every two steps
// that touch one resource, which came first. Two prefixes that differ only in the order of
// independent steps leave the simulation in one state (each resource's state follows the steps that
// touched it, in their order, and each thread's follows its own steps), and they get one key.
//
// Each step is an event hashed with its thread, its index in its thread, the resources it touched
// and its vector clock (the join of its thread's last clock and of the last clocks of the resources
// it touched, its own thread's count raised by one): the clock names the steps before it that it
// depends on, so the events' hashes are the same whatever order the independent steps came in. The
// key is their sum, lane by lane, which no order of adding changes.
//
// 128 bits: a run of a million orders meets perhaps 10^9 keys; the chance that two different traces
// meet on one key is then about (10^9)^2 / 2^129, below 10^-20.
#pragma once

#include <cstdint>
#include <vector>

namespace orders {

// Something a step touches, numbered by the simulation the same way in every run (an event by its
// number in the order the run made it, a thread's end by the thread's number): two steps that touch
// one are dependent, whether they read it or change it.
using Resource = std::uint64_t;

struct Key {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const Key& a, const Key& b) { return a.high == b.high && a.low == b.low; }
  friend bool operator!=(const Key& a, const Key& b) { return !(a == b); }
};

class TraceKey {
 public:
  // A run begins: no step yet.
  void Reset();
  // The step in progress touches `resource` (again: no matter).
  void Touch(Resource resource);
  // The step in progress, of `thread` (from 1), ends: at a scheduling point, or with the run.
  void Close(int thread);
  // The trace of the steps closed so far.
  const Key& key() const { return key_; }

 private:
  using Row = std::uint32_t;  // a clock's place among clocks_
  static constexpr Row kNoRow = 0xFFFFFFFFU;
  static constexpr std::size_t kInitialWidth = 2;

  std::uint32_t* Clock(Row row) { return clocks_.data() + static_cast<std::size_t>(row) * width_; }
  Row NewRow();
  void Widen(std::size_t threads);
  // The row of a resource's last clock, made on its first touch in the run.
  Row RowOf(Resource resource);
  void GrowSlots();

  // A resource's row, found by open addressing; a slot of another run is empty, so that a run
  // begins without clearing the table.
  struct Slot {
    Resource resource = 0;
    Row row = 0;
    std::uint32_t run = 0;
  };

  Key key_;
  std::size_t width_ = kInitialWidth;  // the threads a clock holds
  std::vector<std::uint32_t> clocks_;  // rows of width_ counts, kept from run to run
  std::size_t rows_ = 0;               // in use in this run
  std::vector<Row> threadRows_;        // by thread - 1
  std::vector<Slot> slots_;            // a power of two of them, at most half in use
  std::size_t slotsUsed_ = 0;
  std::uint32_t run_ = 1;
  std::vector<Resource> touched_;     // by the step in progress, each once
  std::vector<Row> touchedRows_;      // their clocks' rows, while the step closes
  std::vector<std::uint32_t> event_;  // the clock of the step being closed
};

}  // namespace orders
