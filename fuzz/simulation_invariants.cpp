// The invariants over the run's recording, stream by stream.
#include "simulation_invariants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "device/property_sets.h"
#include "plugin/host_interface.h"

namespace fuzz {
namespace {

using tools::DriverRequest;
using tools::HostAction;
using tools::RecordedEvent;

// Unit of the poll schedule: the first poll is due one period after time zero, and a later one a
// whole number of periods after the poll event before it.
constexpr double kPollPeriodMs = 100;
constexpr double kTimeSlackMs = 1e-6;  // times are whole nanoseconds, written as ms in a double
constexpr std::uint8_t kFramingFirst = 0xE0;
constexpr std::uint8_t kFramingRepeat = 0xE1;

// One DiSEqC send as the driver saw it. `last` stays empty for the filter road, whose request is
// read without such a flag, and the flag check then passes it over.
struct Transmission {
  std::vector<std::uint8_t> message;  // as many bytes as the request's length says
  std::optional<bool> last;           // the pin road's flag
};

bool IsPinSet(const GUID& set) {
  return std::memcmp(&set, &bdaext::KSPROPSETID_TunerExtA, sizeof(GUID)) == 0 ||
         std::memcmp(&set, &bdaext::KSPROPSETID_TunerExtB, sizeof(GUID)) == 0;
}
bool IsSet(const GUID& set, const GUID& wanted) { return std::memcmp(&set, &wanted, sizeof(GUID)) == 0; }

// Gives nullopt for a request that is no DiSEqC send on either road. The exact size test comes
// before each memcpy, so a shorter or longer buffer is never read as the struct.
std::optional<Transmission> AsTransmission(const DriverRequest& request) {
  Transmission sent;
  if (request.kind == DriverRequest::Kind::Set && IsPinSet(request.set) && request.id == bdaext::TUNEREXT_DISEQC &&
      request.sent.size() == sizeof(bdaext::TunerExtDiSEqCBuffer)) {
    bdaext::TunerExtDiSEqCBuffer buffer;
    std::memcpy(&buffer, request.sent.data(), sizeof(buffer));
    // The recorded length is cut to the array's size, so an oversized one cannot read past the
    // buffer.
    sent.message.assign(buffer.message, buffer.message + std::min<std::size_t>(buffer.length, sizeof(buffer.message)));
    sent.last = buffer.lastTransmission == 1;
    return sent;
  }
  if (request.kind == DriverRequest::Kind::DeviceControl && IsSet(request.set, bdaext::KSPROPSETID_FilterDiSEqC) &&
      request.sent.size() == sizeof(bdaext::FilterDiSEqCRequest)) {
    bdaext::FilterDiSEqCRequest filter;
    std::memcpy(&filter, request.sent.data(), sizeof(filter));
    sent.message.assign(filter.message, filter.message + std::min<std::size_t>(filter.length, sizeof(filter.message)));
    return sent;
  }
  return std::nullopt;
}

bool IsPoll(const DriverRequest& request) {
  return (request.kind == DriverRequest::Kind::Get && IsPinSet(request.set) &&
          request.id == bdaext::TUNEREXT_REMOTE_CODE) ||
         (request.kind == DriverRequest::Kind::DeviceControl && IsSet(request.set, bdaext::KSPROPSETID_FilterRemote));
}

// `sent` holds what the call's stream transmitted since its previous host action. Returns an empty
// string when the rules hold; a valid call with nothing transmitted passes the count and message
// checks.
std::string CheckTransmissions(const HostAction& call, const std::vector<Transmission>& sent) {
  // `length` is signed: zero and negative values end here, before the cast to a size below and
  // before want[0] is read.
  const bool valid =
      call.length >= 1 && call.length <= static_cast<std::int32_t>(bdaext::kDiSEqCCommandMessageCapacity);
  if (!valid) return sent.empty() ? "" : "a SendDiSEqC of length " + std::to_string(call.length) + " was transmitted";
  // A negative count is taken as 0, so even one transmission then breaks the rule.
  const std::size_t count = static_cast<std::size_t>(std::max(call.count, 0));
  if (!sent.empty() && sent.size() != count) {
    return "a SendDiSEqC of count " + std::to_string(call.count) + " went out " + std::to_string(sent.size()) +
           " times";
  }
  // Length 4 with bytes E0 10 gives E0 10 00 00; bytes beyond the length are dropped.
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(call.length), 0);
  std::copy_n(call.bytes.begin(), std::min(call.bytes.size(), expected.size()), expected.begin());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    std::vector<std::uint8_t> want = expected;
    // Continuing that example, the second and later sends must read E1 10 00 00. A first byte
    // other than E0 stays the same on repeats.
    if (i > 0 && want[0] == kFramingFirst) want[0] = kFramingRepeat;
    if (sent[i].message != want) {
      return "transmission " + std::to_string(i + 1) + " of a SendDiSEqC is not the host's message as framed";
    }
    // `sent` has exactly `count` entries here, so with count 3 the flag must be false, false,
    // true.
    if (sent[i].last && *sent[i].last != (i + 1 == count)) {
      return "transmission " + std::to_string(i + 1) + " of " + std::to_string(count) + " has the wrong last flag";
    }
  }
  const bool rewritten = count > 0 && !call.bytes.empty() && call.bytes[0] == kFramingFirst;
  if (rewritten && (call.after.empty() || call.after[0] != kFramingRepeat)) {
    return "the host's record still begins with E0 after its message went out";
  }
  return "";
}

}  // namespace

// Each stream is walked separately with fresh state, so one thread's requests are never matched
// with another's calls. A call's requests must be recorded before the call itself, since they are
// gathered first and checked when it appears.
std::string BrokenInvariant(const tools::Recording& run) {
  for (const tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
    std::vector<Transmission> pending;
    std::optional<double> lastPoll;
    int lastPollCount = 0;
    int commandsSincePoll = 0;
    bool timeInsideCommand = false;  // the host did something that may take time inside OnCommand
    for (const RecordedEvent& event : run.events) {
      if (event.stream != stream) continue;
      if (const auto* request = std::get_if<DriverRequest>(&event.what)) {
        if (std::optional<Transmission> sent = AsTransmission(*request)) pending.push_back(std::move(*sent));
        if (!IsPoll(*request)) continue;
        // One event can stand for `count` polls: recorded at 100 ms with count 5, it puts the next
        // at 600 ms.
        const double due = lastPoll ? *lastPoll + kPollPeriodMs * lastPollCount : kPollPeriodMs;
        // After a DiSEqC call on the worker a poll may be late by any amount, but still not early:
        // due at 600 ms, 640 passes and 590 fails.
        const bool onTime =
            timeInsideCommand ? event.timeMs >= due - kTimeSlackMs : std::fabs(event.timeMs - due) <= kTimeSlackMs;
        if (!onTime) {
          return "a remote poll at " + std::to_string(event.timeMs) + " ms, due at " + std::to_string(due) + " ms";
        }
        // The schedule restarts from the actual time, so a permitted delay shifts the later polls
        // too.
        lastPoll = event.timeMs;
        lastPollCount = event.count;
        commandsSincePoll = 0;
        timeInsideCommand = false;
        continue;
      }
      const HostAction& action = std::get<HostAction>(event.what);
      // The counter rises only for a Command, because the kind is tested first; a poll sets it
      // back to zero.
      if (action.kind == HostAction::Kind::Command && ++commandsSincePoll > 1) {
        return "two OnCommand calls after one remote poll, at " + std::to_string(event.timeMs) + " ms";
      }
      if (action.kind == HostAction::Kind::DiSEqC) {
        if (stream == tools::Stream::Worker) timeInsideCommand = true;
        const std::string broken = CheckTransmissions(action, pending);
        if (!broken.empty()) return broken;
      }
      // Cleared after every kind of host action, so earlier transmissions are not charged to a
      // later SendDiSEqC.
      pending.clear();
    }
  }
  return "";
}

}  // namespace fuzz
