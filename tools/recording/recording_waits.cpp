// The waits and sleeps a recording holds: their names in the JSON and their words in sentences.
#include "tools/recording/recording.h"

#include <iterator>

namespace tools {
namespace {

using Call = WaitRequest::Call;
using Object = WaitRequest::Object;
using Ended = WaitRequest::Ended;

constexpr std::pair<Call, const char*> kCallNames[] = {{Call::WaitForSingleObject, "WaitForSingleObject"},
                                                       {Call::Sleep, "Sleep"}};
// An event's and a thread's name take their number after a space; the other handle's stands alone.
// The plug-in makes one event, its stop event, and one thread, its worker, per instance: the first of
// each has words of its own.
struct ObjectRow {
  Object object;
  const char* name;   // the JSON's
  const char* first;  // a sentence's, for number 1 (or for the other handle)
  const char* later;  // a sentence's, before a number above 1
};
constexpr ObjectRow kObjects[] = {{Object::Event, "event", "its stop event", "its event "},
                                  {Object::Thread, "thread", "its worker thread", "its thread "},
                                  {Object::Other, "other", "a handle it did not make", ""}};

const ObjectRow& RowOf(Object object) {
  for (const ObjectRow& row : kObjects) {
    if (row.object == object) return row;
  }
  return kObjects[std::size(kObjects) - 1];  // a value out of the enum reads as the other handle
}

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

const char* WaitCallName(Call call) {
  for (const auto& [value, name] : kCallNames) {
    if (value == call) return name;
  }
  return "?";
}

std::optional<Call> WaitCallFromName(const std::string& name) {
  for (const auto& [value, valueName] : kCallNames) {
    if (name == valueName) return value;
  }
  return std::nullopt;
}

std::string WaitObjectName(const WaitRequest& wait) {
  const ObjectRow& row = RowOf(wait.object);
  if (wait.object == Object::Other) return row.name;
  return std::string(row.name) + " " + std::to_string(wait.number);
}

bool WaitObjectFromName(const std::string& name, WaitRequest& wait) {
  if (name == RowOf(Object::Other).name) {
    wait.object = Object::Other;
    wait.number = 0;
    return true;
  }
  for (const auto& [object, objectName, first, later] : kObjects) {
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

std::string WaitObjectWords(const WaitRequest& wait) {
  const ObjectRow& row = RowOf(wait.object);
  if (wait.object == Object::Other || wait.number == 1) return row.first;
  return row.later + std::to_string(wait.number);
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
