// The recording's events: the host's actions as both tools take them, and the folding of idle remote
// polls.
#include "tools/recording/recording.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "device/property_sets.h"
#include "tools/request_words/request_decoding.h"

namespace tools {

namespace {

// Both directions walk this one table, StreamName by value and StreamFromName by name, so an entry
// added here is at once written and read back.
constexpr std::pair<Stream, const char*> kStreamNames[] = {{Stream::Host, "host"}, {Stream::Worker, "worker"}};

using HostKind = HostAction::Kind;
constexpr std::pair<HostKind, const char*> kHostActionNames[] = {
    {HostKind::Create, "create"},  {HostKind::GetInfo, "getInfo"},     {HostKind::OfflineInfo, "offlineInfo"},
    {HostKind::DiSEqC, "diseqc"},  {HostKind::RemoteWindow, "remote"}, {HostKind::Command, "command"},
    {HostKind::Destroy, "destroy"}};

}  // namespace

// A value missing from the table comes out as "?", which StreamFromName answers with nullopt, so
// it does not survive a trip through the file.
const char* StreamName(Stream stream) {
  for (const auto& [value, name] : kStreamNames) {
    if (value == stream) return name;
  }
  return "?";
}

std::optional<Stream> StreamFromName(const std::string& name) {
  for (const auto& [value, valueName] : kStreamNames) {
    if (name == valueName) return value;
  }
  return std::nullopt;
}

Stream StreamOf(std::thread::id host) { return std::this_thread::get_id() == host ? Stream::Host : Stream::Worker; }

bool HostAction::operator==(const HostAction& other) const {
  return kind == other.kind && callback == other.callback && result == other.result && record == other.record &&
         bytes == other.bytes && length == other.length && count == other.count && pauseMs == other.pauseMs &&
         after == other.after && durationMs == other.durationMs && name == other.name;
}

const char* HostActionName(HostAction::Kind kind) {
  for (const auto& [value, name] : kHostActionNames) {
    if (value == kind) return name;
  }
  return "?";
}

std::optional<HostAction::Kind> HostActionFromName(const std::string& name) {
  for (const auto& [value, valueName] : kHostActionNames) {
    if (name == valueName) return value;
  }
  return std::nullopt;
}

// The record is the raw bytes of the struct, padding and all. ReadHostAction accepts exactly
// sizeof(BdaExtInfo) bytes, so a change to the struct's layout makes existing recordings
// unreadable.
HostAction InfoAction(HostAction::Kind kind, bool result, const bdaext::BdaExtInfo& info) {
  HostAction action;
  action.kind = kind;
  action.result = result;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
  action.record.assign(bytes, bytes + sizeof(info));
  return action;
}

HostAction DiSEqCAction(std::vector<std::uint8_t> bytes, const bdaext::DiSEqCCommand& sent, bool result,
                        const bdaext::DiSEqCCommand& after) {
  HostAction action;
  action.kind = HostAction::Kind::DiSEqC;
  action.result = result;
  // Only as many bytes are kept as the host gave, capped at the message array so that the copy
  // stays inside it: 4 bytes given keep 4 of `after`. The size must be taken before `bytes` is
  // moved from below.
  const std::size_t shown = std::min(bytes.size(), bdaext::kDiSEqCCommandMessageCapacity);
  action.after.assign(after.message, after.message + shown);
  action.bytes = std::move(bytes);
  action.length = sent.length;
  action.count = sent.count;
  action.pauseMs = sent.pauseMs;
  return action;
}

HostAction CommandAction(const char* name) {
  HostAction action;
  action.kind = HostAction::Kind::Command;
  action.name = name != nullptr ? name : "";
  return action;
}

void Recording::Follow() {
  // More events followed than there are means the list was shortened, say 5 followed and 3 left.
  // The places held may then point past the end, so both are dropped and the walk starts again at
  // 0.
  if (followed_ > events.size()) {
    followed_ = 0;
    lastOf_[0].reset();
    lastOf_[1].reset();
  }
  for (; followed_ < events.size(); ++followed_) lastOf_[static_cast<int>(events[followed_].stream)] = followed_;
}

std::size_t Recording::Add(RecordedEvent event) {
  // A reader may have appended straight into `events`, so the places are brought up to date before
  // the last event is looked up.
  Follow();
  const auto* request = std::get_if<DriverRequest>(&event.what);
  const std::optional<std::size_t> at = lastOf_[static_cast<int>(event.stream)];
  if (request != nullptr && at) {
    RecordedEvent& last = events[*at];
    const auto* lastRequest = std::get_if<DriverRequest>(&last.what);
    // Only the same request again is asked, and only once: an event already folded is idle.
    if (lastRequest != nullptr && *lastRequest == *request && last.waits == event.waits &&
        (last.count > 1 || IsIdleRead(*request))) {
      // The counts add up, so 3 and 1 give 4, and the longer hold wins, so 2.0 and 5.0 ms give
      // 5.0. The time stays that of the first poll.
      last.count += event.count;
      if (event.heldMs && (!last.heldMs || *last.heldMs < *event.heldMs)) last.heldMs = event.heldMs;
      return *at;
    }
  }
  events.push_back(std::move(event));
  Follow();
  return events.size() - 1;
}

}  // namespace tools
