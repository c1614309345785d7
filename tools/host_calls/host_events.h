// The trace events of the host's side: its calls into the plug-in and what they returned, and the
// commands the plug-in hands to its callback. The simulator's host and the probe word them alike.
#pragma once

#include <cstddef>
#include <string>

#include "plugin/host_interface.h"
#include "tools/trace/trace.h"

namespace tools {

// "BdaExt_CreateInstance2", "load C:\...", ...: a verb and what follows it.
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

}  // namespace tools
