// The host's side in words: the trace events of its calls into the plug-in and what they returned,
// and of the commands the plug-in hands to its callback, which the simulator's host and the probe
// word alike; and --check's words of a recorded host action, made of the same pieces, so that a
// difference quotes the host's call as the trace shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/host_interface.h"
#include "tools/recording/recording.h"
#include "tools/trace/trace.h"

namespace tools {

// "BdaExt_CreateInstance2", "load C:\...", ...: a verb and what follows it. The verb of a call into
// the plug-in (HostCallName) makes the event one of that call.
Event HostEvent(const std::string& verb, const std::string& details);

// The return of a host call, "VERB -> RESULT DETAILS": what it returned in the trace's words, and
// whether that is a refusal (false, null).
Event HostReturnEvent(const std::string& verb, const std::string& result, bool refused,
                      const std::string& details = {});

// BdaExt_CreateInstance2's return: an instance, or null when the plug-in refused the tuner.
Event CreationEvent(bool instance);
// BdaExt_DestroyInstance's return, with "returned": null in its fields (the call has none).
Event DestructionEvent();

// The 33 bytes of an information record, in hex.
std::string RecordText(const bdaext::BdaExtInfo& info);
// "GetInfo -> true 21 00 ..." or "BdaExt_GetOfflineInfo -> ...".
Event InfoEvent(const std::string& verb, bool result, const bdaext::BdaExtInfo& info);

// SendDiSEqC as the host calls it (the first `shown` message bytes, the length, count and pause, and
// the composer's note on the command, if any), and what it returned with the record's message afterwards.
Event DiSEqCCallEvent(const bdaext::DiSEqCCommand& command, std::size_t shown, const std::string& note = {});
Event DiSEqCResultEvent(bool result, const bdaext::DiSEqCCommand& command, std::size_t shown);

// OnCommand as the host's callback receives it.
Event CommandEvent(const char* name);

// A host's action on one line, as --check's sentences quote it: the call and what it returned in the
// trace's words ("SendDiSEqC E0 10 38 F0 length 4 count 1 pause 0 ms -> true, record now E0 10 38 F0",
// "BdaExt_CreateInstance2 -> null"); empty for the remote's window, which no sentence quotes.
std::string HostActionWords(const HostAction& action);

}  // namespace tools
