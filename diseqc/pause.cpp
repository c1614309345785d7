// Pause that never ends early.
#include "diseqc/pause.h"

#include <platform/platform.h>

namespace bdaext {

void PauseAtLeast(std::int32_t milliseconds) {
  const std::int64_t pauseMs = milliseconds < 0 ? 0 : milliseconds;
  LARGE_INTEGER frequency = {};
  LARGE_INTEGER start = {};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  Sleep(static_cast<DWORD>(pauseMs));
  if (frequency.QuadPart <= 0) return;

  // pauseMs < 2^31 and counter frequencies are at most a few GHz, so the product stays in range.
  const std::int64_t pauseTicks = pauseMs * frequency.QuadPart / 1000;
  for (;;) {
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    const std::int64_t remainingTicks = pauseTicks - (now.QuadPart - start.QuadPart);
    if (remainingTicks <= 0) return;
    // Round up, so that the last sleep never falls short by a fraction of a millisecond.
    const std::int64_t remainingMs = (remainingTicks * 1000 + frequency.QuadPart - 1) / frequency.QuadPart;
    Sleep(static_cast<DWORD>(remainingMs));
  }
}

}  // namespace bdaext
