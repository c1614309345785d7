// The model's programs that the explorer's tests share: some that pass in every order, each a shape
// of threads the simulation has (threads apart, on one resource, a handshake of events, a join, a
// wait for another's event), and races planted to need one, two and three preemptions.
#pragma once

#include <vector>

#include "thread_model.h"

namespace orders_test {

// The passing program of three threads joined: many orders, many of them equivalent.
inline constexpr std::size_t kThreeJoined = 3;

inline std::vector<Program> PassingPrograms() {
  return {
      {"threads apart", {{Start(2), Touch(1), Touch(1), Touch(1)}, {Touch(2), Touch(2)}}},
      {"threads on one resource", {{Start(2), Touch(1), Touch(3), Touch(1)}, {Touch(1), Touch(2), Touch(1)}}},
      {"a handshake of events", {{Start(2), Set(1), Wait(2), Touch(5)}, {Wait(1), Touch(5), Set(2), Touch(6)}}},
      {"three threads joined",
       {{Start(2), Start(3), Touch(1), Join(2), Join(3)}, {Touch(1), Touch(2), Touch(4)}, {Touch(2), Touch(3)}}},
      // The orders cut off by the budget lie only under nodes that equivalent ones stand for.
      {"a wait for a third thread's event",
       {{Start(2), Start(3), Wait(1), Accumulate(1)}, {Store(1, 1)}, {Touch(1), Touch(3), Set(1)}}},
  };
}

struct Race {
  Program program;
  int preemptions;  // the fewest any failing order has, as planted
};

inline std::vector<Race> Races() {
  return {
      // A lost update: the worker's read and write fall between the host's.
      {{"a lost update", {{Start(2), Accumulate(1), Store(1, 1), Join(2), FailIf(1, 1)}, {Accumulate(1), Store(1, 1)}}},
       1},
      // The worker reads the host's two values in turn: 1, then 2, and the host's last write ends it.
      {{"two values seen in turn",
        {{Start(2), Store(1, 1), Store(1, 2)}, {Accumulate(1), Accumulate(1), Store(2, 0), FailIf(2, 12)}}},
       2},
      // The same with a third write after the second: the host must be sent back between them.
      {{"two values seen between three writes",
        {{Start(2), Store(1, 1), Store(1, 2), Store(1, 3)},
         {Accumulate(1), Accumulate(1), Store(2, 0), FailIf(2, 12)}}},
       3},
  };
}

}  // namespace orders_test
