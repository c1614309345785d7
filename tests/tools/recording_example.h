// A good recording for the recording's tests: one of each kind of event, each field a value of its
// own, and that recording as written with one thing changed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/recording/recording.h"

namespace tools::example {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values);
// A pin-road remote poll that found no key.
DriverRequest IdlePoll();
// The worker's wait of 100 ms on its stop event, as it ended.
WaitRequest StopEventWait(WaitRequest::Ended ended);
Recording Example();
// The example with two idle polls after a wait each, as written, with `from` replaced by `to`.
std::string Changed(const std::string& from, const std::string& to);

}  // namespace tools::example
