// Comparing the plug-in's waits: the call, its object, the time-out asked and how it ended.
#include "tools/check/replay_waits.h"

namespace check {
namespace {

using tools::WaitRequest;

// A Sleep right after a Sleep: the pause's re-check of the performance counter, not a pause asked
// (the first Sleep of a run is the pause; every wait of another call stays).
bool Recheck(const std::vector<WaitRequest>& waits, std::size_t i) {
  // Looks at the direct predecessor in the unfiltered list, so a whole run of Sleeps shrinks to
  // its first, while a Sleep after another kind of wait counts as a new pause.
  return i > 0 && waits[i].call == WaitRequest::Call::Sleep && waits[i - 1].call == WaitRequest::Call::Sleep;
}

std::string Subject(tools::Stream stream) {
  return stream == tools::Stream::Worker ? "the worker" : "the plug-in, on the host's thread,";
}

// How a wait ended, as a verb: "was signalled", "timed out".
std::string Ended(WaitRequest::Ended ended) {
  // These two endings read as passives and need "was"; the others, such as "timed out", are verbs
  // already.
  const bool passive = ended == WaitRequest::Ended::Signalled || ended == WaitRequest::Ended::Abandoned;
  return (passive ? "was " : "") + std::string(tools::WaitEndedWords(ended));
}

// Expects two waits that differ, and names the narrowest difference: the time-out if call and
// object agree, then the ending, else both waits in full.
std::string Differs(const WaitRequest& recorded, const WaitRequest& replayed, tools::Stream stream) {
  const std::string subject = Subject(stream);
  const bool sameCall = recorded.call == replayed.call;
  const bool sleep = sameCall && recorded.call == WaitRequest::Call::Sleep;
  // For two Sleeps the object and number are not looked at, so they can differ here only by what
  // follows.
  const bool sameObject =
      sameCall && (sleep || (recorded.object == replayed.object && recorded.number == replayed.number));
  if (sameObject && recorded.timeoutMs != replayed.timeoutMs) {
    if (sleep) {
      return subject + " slept " + tools::TimeoutWords(replayed.timeoutMs) + " where the recording's plug-in slept " +
             tools::TimeoutWords(recorded.timeoutMs);
    }
    return subject + " waited " + tools::TimeoutWords(replayed.timeoutMs) + " for " + tools::WaitObjectWords(replayed) +
           " where the recording's plug-in waited " + tools::TimeoutWords(recorded.timeoutMs);
  }
  if (sameObject) {
    return subject + "'s wait of " + tools::TimeoutWords(replayed.timeoutMs) + " for " +
           tools::WaitObjectWords(replayed) + " " + Ended(replayed.ended) + " where the recording's " +
           Ended(recorded.ended);
  }
  return subject + " " + tools::WaitWords(replayed) + " where the recording's plug-in " + tools::WaitWords(recorded);
}

}  // namespace

// Sleep 10, Sleep 1, Sleep 1, a wait, Sleep 5 becomes Sleep 10, the wait, Sleep 5.
std::vector<WaitRequest> AskedWaits(const std::vector<WaitRequest>& waits) {
  std::vector<WaitRequest> asked;
  for (std::size_t i = 0; i < waits.size(); ++i) {
    if (!Recheck(waits, i)) asked.push_back(waits[i]);
  }
  return asked;
}

// Gives the answer of comparing the two AskedWaits lists, but without building them, as it runs
// for every compared event and poll.
bool SameAsked(const std::vector<WaitRequest>& a, const std::vector<WaitRequest>& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (true) {
    while (i < a.size() && Recheck(a, i)) ++i;
    while (j < b.size() && Recheck(b, j)) ++j;
    // Tested after the skipping, so trailing re-checks don't count: Sleep 10, Sleep 1 against
    // Sleep 10 alone reaches both ends and is equal.
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i] != b[j]) return false;
    ++i;
    ++j;
  }
}

// Both lists must already have gone through AskedWaits; otherwise a differing number of re-checks
// would be reported as a difference. Returns none when they agree.
std::optional<std::string> WaitsDifference(const std::vector<WaitRequest>& recorded,
                                           const std::vector<WaitRequest>& replayed, tools::Stream stream) {
  for (std::size_t i = 0; i < std::max(recorded.size(), replayed.size()); ++i) {
    if (i < recorded.size() && i < replayed.size()) {
      if (recorded[i] == replayed[i]) continue;
      return Differs(recorded[i], replayed[i], stream);
    }
    // From here one list has ended and all waits before i agreed, so the longer side's wait i is
    // the difference.
    if (i >= replayed.size()) {
      return Subject(stream) + " did not wait where the recording's plug-in " + tools::WaitWords(recorded[i]);
    }
    return Subject(stream) + " " + tools::WaitWords(replayed[i]) + " where the recording's plug-in " +
           (recorded.empty() ? "did not wait" : "waited no more");
  }
  return std::nullopt;
}

}  // namespace check
