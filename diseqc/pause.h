// The pause between DiSEqC transmissions. The platform's Sleep follows the system timer tick and a
// wait shorter than a tick can end early; the equipment needs its quiet time between messages, so
// the pause is measured on the performance counter and slept again until it has fully passed.
#pragma once

#include <cstdint>

namespace bdaext {

// Sleeps for at least `milliseconds` (a negative pause counts as 0; a pause of 0 still yields once).
void PauseAtLeast(std::int32_t milliseconds);

}  // namespace bdaext
