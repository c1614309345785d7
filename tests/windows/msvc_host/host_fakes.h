// The Wine suites' fake tuners behind a plain C interface, for the host program that is built for the
// Microsoft C++ ABI and so cannot share the fakes' C++ classes: a tuner is an opaque pointer, its
// filter an IBaseFilter pointer (COM's layout is the same for both compilers), and what the driver
// received comes back as bytes. Only fundamental types, so that either side includes it as it is.
#pragma once

extern "C" {

// The roads, numbered as the plug-in numbers its device kinds.
enum HostFakesRoad { kHostFakesPinA = 1, kHostFakesPinB = 2, kHostFakesFilter = 3 };

struct HostFakesTuner;

// A tuner of the vendor on `road`, with a driver that answers the plug-in's detection; null for an
// unknown road.
HostFakesTuner* HostFakes_CreateTuner(int road);
void HostFakes_DestroyTuner(HostFakesTuner* tuner);
// The filter the host hands to BdaExt_CreateInstance2 (an IBaseFilter pointer).
void* HostFakes_Filter(HostFakesTuner* tuner);
// 1 when every fake's reference count is back where it began (and, on the filter road, the device
// handle is still open), else 0.
int HostFakes_RefsAtStart(HostFakesTuner* tuner);

// The DiSEqC transmissions the driver received, in order: their number, and the bytes of one (the
// 160-byte value on the pin road, the 276-byte input on the filter road) copied to `out`. The copy
// returns the length, or -1 when the request's fixed parts (set, property, instance data, control
// code, output buffer) are not what the driver expects, or `index` or `capacity` do not fit.
int HostFakes_DiSEqCCount(HostFakesTuner* tuner);
int HostFakes_DiSEqCRequest(HostFakesTuner* tuner, int index, unsigned char* out, int capacity);
// What the driver must receive for one transmission of `message` on `road`; returns the length.
int HostFakes_ExpectedDiSEqC(int road, const unsigned char* message, int length, int last, unsigned char* out,
                             int capacity);
// The pin road's receiver switches (TUNEREXT_REMOTE_CONTROL sets): their number, and their bytes
// (1 on, 2 off) in order, as many as fit in `out`.
int HostFakes_ReceiverSwitches(HostFakesTuner* tuner, unsigned char* out, int capacity);
// Makes the tuner's remote report `code` on each of its next `count` polls, then no key.
void HostFakes_ScriptKeys(HostFakesTuner* tuner, int code, int count);
// The worker's remote reads the driver received so far.
int HostFakes_RemotePolls(HostFakesTuner* tuner);
// Forgets what was recorded, so that long runs do not grow the fakes' memory.
void HostFakes_ClearRequests(HostFakesTuner* tuner);
}
