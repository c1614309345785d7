// The waits and sleeps a recording holds: their names in the JSON and their words in sentences.
#include "tools/recording/recording.h"

namespace tools {

bool WaitRequest::operator==(const WaitRequest& other) const {
  if (call != other.call || timeoutMs != other.timeoutMs) return false;
  return call == Call::Sleep || (object == other.object && number == other.number && ended == other.ended);
}

std::string WaitObjectName(const WaitRequest& wait) {
  switch (wait.object) {
    case WaitRequest::Object::Event:
      return "event " + std::to_string(wait.number);
    case WaitRequest::Object::Thread:
      return "thread " + std::to_string(wait.number);
    case WaitRequest::Object::Other:
      break;
  }
  return "other";
}

bool WaitObjectFromName(const std::string& name, WaitRequest& wait) {
  if (name == "other") {
    wait.object = WaitRequest::Object::Other;
    wait.number = 0;
    return true;
  }
  for (WaitRequest::Object object : {WaitRequest::Object::Event, WaitRequest::Object::Thread}) {
    const std::string prefix = object == WaitRequest::Object::Event ? "event " : "thread ";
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

const char* WaitEndedName(WaitRequest::Ended ended) {
  switch (ended) {
    case WaitRequest::Ended::Signalled:
      return "signalled";
    case WaitRequest::Ended::TimedOut:
      return "timedOut";
    case WaitRequest::Ended::Abandoned:
      return "abandoned";
    case WaitRequest::Ended::Failed:
      return "failed";
  }
  return "?";
}

std::optional<WaitRequest::Ended> WaitEndedFromName(const std::string& name) {
  for (WaitRequest::Ended ended : {WaitRequest::Ended::Signalled, WaitRequest::Ended::TimedOut,
                                   WaitRequest::Ended::Abandoned, WaitRequest::Ended::Failed}) {
    if (name == WaitEndedName(ended)) return ended;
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

const char* WaitEndedWords(WaitRequest::Ended ended) {
  switch (ended) {
    case WaitRequest::Ended::Signalled:
      return "signalled";
    case WaitRequest::Ended::TimedOut:
      return "timed out";
    case WaitRequest::Ended::Abandoned:
      return "abandoned";
    case WaitRequest::Ended::Failed:
      return "failed";
  }
  return "?";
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
