// A fake tuner filter as the system's device enumerator hands one over: made by the fake tuners' COM
// server, told through the moniker's property bag (IPersistPropertyBag::Load, as a kernel-streaming
// proxy is told its device) which of the shared fakes it is, and answering the plug-in with them.
// The bag's value "FakeTuner" names it: a road (pin-a, pin-b, filter, other-vendor), then optionally
// "key 0xNN" (the remote reports that key at its first poll) or "uneven-reads" (the remote's reads
// come short and fail, tests/support/uneven_reads.h); or "in-use", a tuner that cannot be opened.
#pragma once

#include <platform/platform.h>

namespace registered {

// CLSID of the fake tuner filter, the one class the server makes (BDAEXT_FAKE_TUNER_CLSID, which the
// registration writes too).
const CLSID& FakeTunerClsid();

// A new fake tuner, not yet loaded from a bag, as the class factory makes it.
HRESULT CreateFakeTuner(REFIID iid, void** object);

// Fake tuners alive (or left behind by a plug-in that kept references), for DllCanUnloadNow.
long FakeTunersAlive();

}  // namespace registered
