#include "tools/trace/host_events.h"

#include "tools/request_words/diseqc_line.h"
#include "tools/request_words/names.h"

namespace tools {

Event HostEvent(const std::string& verb, const std::string& details) {
  Event event;
  event.source = "host";
  event.text = details.empty() ? verb : verb + " " + details;
  event.fields = {{"event", verb}};
  event.call = HostCallFromName(verb);
  return event;
}

Event HostReturnEvent(const std::string& verb, const std::string& result, bool refused, const std::string& details) {
  Event event = HostEvent(verb, "-> " + result + (details.empty() ? "" : " " + details));
  event.returned = result;
  event.failed = refused;
  return event;
}

Event CreationEvent(bool instance) {
  Event event = instance ? HostReturnEvent("BdaExt_CreateInstance2", "instance", false)
                         : HostReturnEvent("BdaExt_CreateInstance2", "null", true, "(refused)");
  event.fields["instance"] = instance;
  return event;
}

Event DestructionEvent() {
  Event event = HostReturnEvent("BdaExt_DestroyInstance", "returned", false);
  // The export returns nothing; the field is what tells its return from its call in the JSON lines,
  // as the other calls' returns are told by what they returned.
  event.fields["returned"] = nullptr;
  return event;
}

std::string RecordText(const bdaext::BdaExtInfo& info) {
  return Hex(reinterpret_cast<const std::uint8_t*>(&info), sizeof(info));
}

Event InfoEvent(const std::string& verb, bool result, const bdaext::BdaExtInfo& info) {
  Event event = HostReturnEvent(verb, result ? "true" : "false", !result, RecordText(info));
  event.fields["returned"] = result;
  event.fields["record"] = RecordText(info);
  return event;
}

Event DiSEqCCallEvent(const bdaext::DiSEqCCommand& command, std::size_t shown, const std::string& note) {
  const std::string bytes = Hex(command.message, shown);
  Event event =
      HostEvent("SendDiSEqC", bytes + " length " + std::to_string(command.length) + " count " +
                                  std::to_string(command.count) + " pause " + std::to_string(command.pauseMs) + " ms");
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
  const std::string after = Hex(command.message, shown);
  Event event = HostEvent("SendDiSEqC", std::string("-> ") + (result ? "true" : "false") + ", record now " + after);
  event.returned = result ? "true" : "false";
  event.failed = !result;
  event.fields.update({{"returned", result}, {"recordAfter", after}});
  return event;
}

Event CommandEvent(const char* name) {
  Event event;
  event.source = "plugin";
  const std::string text = name == nullptr ? "(null)" : name;
  event.text = "OnCommand \"" + text + "\"";
  event.fields = {{"event", "OnCommand"}, {"name", text}};
  event.command = text;
  return event;
}

}  // namespace tools
