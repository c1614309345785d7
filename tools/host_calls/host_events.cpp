/*
 * Puts the host's calls, their returns and the plug-in's commands into words and JSON fields.
 * HostEvent lays down the base of a host event, HostReturnEvent adds the outcome, and the
 * functions for single calls add their own fields on top. HostActionWords words an action already
 * on record through the same small helpers, so that a DiSEqC call or a command reads alike in both
 * places. Nothing here keeps state between calls.
 */
#include "tools/host_calls/host_events.h"

#include "tools/request_words/diseqc_line.h"
#include "tools/request_words/names.h"

namespace tools {
namespace {

// "VERB -> RESULT DETAILS", a call's return.
std::string ReturnWords(const std::string& verb, const std::string& result, const std::string& details = {}) {
  return verb + " -> " + result + (details.empty() ? "" : " " + details);
}

const char* TrueOrFalse(bool result) { return result ? "true" : "false"; }

// SendDiSEqC's call after its verb: "E0 10 38 F0 length 4 count 1 pause 0 ms".
std::string DiSEqCCallDetails(const std::uint8_t* bytes, std::size_t shown, std::int32_t length, std::int32_t count,
                              std::int32_t pauseMs) {
  return Hex(bytes, shown) + " length " + std::to_string(length) + " count " + std::to_string(count) + " pause " +
         std::to_string(pauseMs) + " ms";
}

// SendDiSEqC's return after its verb: "-> true, record now E0 10 38 F0".
std::string DiSEqCReturnDetails(bool result, const std::uint8_t* after, std::size_t shown) {
  return std::string("-> ") + TrueOrFalse(result) + ", record now " + Hex(after, shown);
}

std::string CommandWords(const std::string& name) { return "OnCommand \"" + name + "\""; }

// Every kind but GetInfo gets the offline verb, so this is only for the two kinds that
// HostActionWords passes.
const char* InfoVerb(HostAction::Kind kind) {
  return HostCallName(kind == HostAction::Kind::GetInfo ? HostCall::GetInfo : HostCall::OfflineInfo);
}

}  // namespace

Event HostEvent(const std::string& verb, const std::string& details) {
  Event event;
  event.source = "host";
  event.text = details.empty() ? verb : verb + " " + details;
  // Assigning sets the whole object, so callers add their fields after this and `event` stays
  // among them.
  event.fields = {{"event", verb}};
  event.call = HostCallFromName(verb);
  return event;
}

Event HostReturnEvent(const std::string& verb, const std::string& result, bool refused, const std::string& details) {
  // The arrow travels as the start of the details. For a refused creation the result "null" and
  // the details "(refused)" give the verb followed by "-> null (refused)".
  Event event = HostEvent(verb, "-> " + result + (details.empty() ? "" : " " + details));
  event.returned = result;
  event.failed = refused;
  return event;
}

Event CreationEvent(bool instance) {
  const char* verb = HostCallName(HostCall::Create);
  Event event = instance ? HostReturnEvent(verb, "instance", false) : HostReturnEvent(verb, "null", true, "(refused)");
  event.fields["instance"] = instance;
  return event;
}

Event DestructionEvent() {
  Event event = HostReturnEvent(HostCallName(HostCall::Destroy), "returned", false);
  // The export returns nothing; the field is what tells its return from its call in the JSON lines,
  // as the other calls' returns are told by what they returned.
  event.fields["returned"] = nullptr;
  return event;
}

std::string RecordText(const bdaext::BdaExtInfo& info) {
  // The struct's raw memory, all sizeof(info) bytes of it, so any change to its layout changes
  // this text.
  return Hex(reinterpret_cast<const std::uint8_t*>(&info), sizeof(info));
}

Event InfoEvent(const std::string& verb, bool result, const bdaext::BdaExtInfo& info) {
  // The record is shown for a false result too, as the plug-in may have filled part of it.
  Event event = HostReturnEvent(verb, TrueOrFalse(result), !result, RecordText(info));
  event.fields["returned"] = result;
  event.fields["record"] = RecordText(info);
  return event;
}

// `shown` must not exceed the message's capacity, since that many bytes are read from it;
// SendDiSEqC in HostCalls cuts it to fit. The command's length is a separate number and may be
// negative: -1 becomes 0 here, where a bare cast to size_t would make it enormous.
Event DiSEqCCallEvent(const bdaext::DiSEqCCommand& command, std::size_t shown, const std::string& note) {
  const std::string bytes = Hex(command.message, shown);
  Event event = HostEvent(HostCallName(HostCall::SendDiSEqC),
                          DiSEqCCallDetails(command.message, shown, command.length, command.count, command.pauseMs));
  event.fields.update(
      {{"bytes", bytes}, {"length", command.length}, {"count", command.count}, {"pauseMs", command.pauseMs}});
  // The words of what the record's length asks the plug-in to send.
  AddDiSEqCWords(event.text, event.fields, command.message,
                 command.length > 0 ? static_cast<std::size_t>(command.length) : 0);
  if (!note.empty()) {
    event.text += "; " + note;
    event.fields["note"] = note;
  }
  return event;
}

Event DiSEqCResultEvent(bool result, const bdaext::DiSEqCCommand& command, std::size_t shown) {
  // Built on HostEvent, because the details already carry their arrow; `returned` and `failed` are
  // therefore set by hand. The same `shown` as for the call lets the two lists of bytes be
  // compared place by place.
  Event event = HostEvent(HostCallName(HostCall::SendDiSEqC), DiSEqCReturnDetails(result, command.message, shown));
  event.returned = TrueOrFalse(result);
  event.failed = !result;
  event.fields.update({{"returned", result}, {"recordAfter", Hex(command.message, shown)}});
  return event;
}

Event CommandEvent(const char* name) {
  Event event;
  event.source = "plugin";
  // A std::string may not be built from a null pointer, so a null name is replaced before anything
  // uses it.
  const std::string text = name == nullptr ? "(null)" : name;
  event.text = CommandWords(text);
  event.fields = {{"event", "OnCommand"}, {"name", text}};
  event.command = text;
  return event;
}

// Works from the stored action alone. A refused creation ends in "-> null" here, without the
// "(refused)" that its trace event carries.
std::string HostActionWords(const HostAction& action) {
  switch (action.kind) {
    case HostAction::Kind::Create:
      return ReturnWords(HostCallName(HostCall::Create), action.result ? "instance" : "null");
    case HostAction::Kind::GetInfo:
    case HostAction::Kind::OfflineInfo:
      return ReturnWords(InfoVerb(action.kind), TrueOrFalse(action.result), Hex(action.record));
    case HostAction::Kind::DiSEqC:
      return std::string(HostCallName(HostCall::SendDiSEqC)) + " " +
             DiSEqCCallDetails(action.bytes.data(), action.bytes.size(), action.length, action.count, action.pauseMs) +
             " " + DiSEqCReturnDetails(action.result, action.after.data(), action.after.size());
    case HostAction::Kind::Command:
      return CommandWords(action.name);
    case HostAction::Kind::Destroy:
      return HostCallName(HostCall::Destroy);
    case HostAction::Kind::RemoteWindow:
      // Has no words in this place: it leaves the switch and gives the empty string.
      break;
  }
  return "";
}

}  // namespace tools
