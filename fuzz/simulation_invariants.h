// What must hold after every whole simulation, whatever the scenario and the order of the threads,
// read from the run's own recording: each transmission as the host asked for it, and the remote's
// polls on time with at most one command each.
#pragma once

#include <string>

#include "tools/recording/recording.h"

namespace fuzz {

// The first rule the run broke, as a sentence; empty when it kept them all.
//  - Each SendDiSEqC's transmissions: none for a length outside 1..12; else none or `count` of
//    them, each with the host's length and bytes (zero past the bytes given), the first byte E1 in
//    place of E0 on every repeat, the last-transmission flag on the last only; and the record's
//    first byte E1 afterwards once an E0 message went out.
//  - The remote's polls: the first 100 ms after creation and each 100 ms after the one before, but
//    for the time the host spent inside OnCommand between them (it may send DiSEqC there, with its
//    pauses); at most one OnCommand per poll.
std::string BrokenInvariant(const tools::Recording& run);

}  // namespace fuzz
