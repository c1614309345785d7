// A crash of a tool's process (the plug-in's, or the tool's own) ends it with one sentence on the
// error output and kExitFaulty, in both builds: not the system's crash dialog or debugger (Wine would
// wait for its debugger), and not an exit status that a shell cuts to 8 bits (0xC0000005 would read
// as 5, a hang's code). The sentence is `lead`, then where it happened ("exception 0xC0000005 at
// C:\...\BdaExtOrlisk.dll+0x1A2B"; natively the signal), then `tail`.
#pragma once

#include <string>

namespace crash_report {

// From now on a crash writes this sentence; an empty `lead` writes "the program crashed". The
// report is kept in a fixed buffer, so that the crash needs no allocation.
void Set(const std::string& lead, const std::string& tail = "");
// From now on a crash first calls `flush` (null: nothing), so that a tool puts out what it still
// holds, such as the probe's trace lines queued for its output thread. In the Windows build; a
// native tool's signal handler calls nothing of the tool's, which may not be safe there.
void SetFlush(void (*flush)());

}  // namespace crash_report
