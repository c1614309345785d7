// The waits and sleeps a recording holds: their names in the JSON and their words in sentences.
#include "tools/recording/recording.h"

#include "tools/system_text/names_table.h"

namespace tools {
namespace {

using Call = WaitRequest::Call;
using Object = WaitRequest::Object;
using Ended = WaitRequest::Ended;

constexpr std::pair<Call, const char*> kCallNames[] = {{Call::WaitForSingleObject, "WaitForSingleObject"},
                                                       {Call::Sleep, "Sleep"}};
// An event's and a thread's name take their number after a space; the other handle's stands alone.
constexpr std::pair<Object, const char*> kObjectNames[] = {
    {Object::Event, "event"}, {Object::Thread, "thread"}, {Object::Other, "other"}};

struct EndedRow {
  Ended ended;
  const char* name;   // the JSON's
  const char* words;  // a sentence's
};
constexpr EndedRow kEnded[] = {{Ended::Signalled, "signalled", "signalled"},
                               {Ended::TimedOut, "timedOut", "timed out"},
                               {Ended::Abandoned, "abandoned", "abandoned"},
                               {Ended::Failed, "failed", "failed"}};

const EndedRow* RowOf(Ended ended) {
  for (const EndedRow& row : kEnded) {
    if (row.ended == ended) return &row;
  }
  return nullptr;
}

}  // namespace

bool WaitRequest::operator==(const WaitRequest& other) const {
  if (call != other.call || timeoutMs != other.timeoutMs) return false;
  return call == Call::Sleep || (object == other.object && number == other.number && ended == other.ended);
}

const char* WaitCallName(Call call) { return NameIn(kCallNames, call); }

std::optional<Call> WaitCallFromName(const std::string& name) { return ValueIn(kCallNames, name); }

std::string WaitObjectName(const WaitRequest& wait) {
  if (wait.object == Object::Other) return NameIn(kObjectNames, Object::Other);
  return std::string(NameIn(kObjectNames, wait.object)) + " " + std::to_string(wait.number);
}

bool WaitObjectFromName(const std::string& name, WaitRequest& wait) {
  if (name == NameIn(kObjectNames, Object::Other)) {
    wait.object = Object::Other;
    wait.number = 0;
    return true;
  }
  for (const auto& [object, objectName] : kObjectNames) {
    if (object == Object::Other) continue;
    const std::string prefix = std::string(objectName) + " ";
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // 1 to 999999, without a sign or leading zero: as the writer writes it.
    if (digits.empty() || digits.size() > 6 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    wait.object = object;
    wait.number = std::stoi(digits);
    return true;
  }
  return false;
}

const char* WaitEndedName(Ended ended) {
  const EndedRow* row = RowOf(ended);
  return row != nullptr ? row->name : "?";
}

std::optional<Ended> WaitEndedFromName(const std::string& name) {
  for (const EndedRow& row : kEnded) {
    if (name == row.name) return row.ended;
  }
  return std::nullopt;
}

WaitRequest::Ended WaitEndedOf(DWORD result) {
  switch (result) {
    case WAIT_OBJECT_0:
      return WaitRequest::Ended::Signalled;
    case WAIT_TIMEOUT:
      return WaitRequest::Ended::TimedOut;
    case WAIT_ABANDONED:
      return WaitRequest::Ended::Abandoned;
    default:
      return WaitRequest::Ended::Failed;
  }
}

// The plug-in makes one event, its stop event, and one thread, its worker, per instance.
std::string WaitObjectWords(const WaitRequest& wait) {
  switch (wait.object) {
    case WaitRequest::Object::Event:
      return wait.number == 1 ? "its stop event" : "its event " + std::to_string(wait.number);
    case WaitRequest::Object::Thread:
      return wait.number == 1 ? "its worker thread" : "its thread " + std::to_string(wait.number);
    case WaitRequest::Object::Other:
      break;
  }
  return "a handle it did not make";
}

const char* WaitEndedWords(Ended ended) {
  const EndedRow* row = RowOf(ended);
  return row != nullptr ? row->words : "?";
}

std::string TimeoutWords(DWORD timeoutMs) {
  return timeoutMs == INFINITE ? std::string("without a time-out") : std::to_string(timeoutMs) + " ms";
}

std::string WaitWords(const WaitRequest& wait) {
  if (wait.call == WaitRequest::Call::Sleep) {
    return wait.timeoutMs == INFINITE ? std::string("slept without end") : "slept " + TimeoutWords(wait.timeoutMs);
  }
  return "waited " + TimeoutWords(wait.timeoutMs) + " for " + WaitObjectWords(wait) + " (" +
         WaitEndedWords(wait.ended) + ")";
}

}  // namespace tools
