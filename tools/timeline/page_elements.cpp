// From the trace's lines to the page's elements: host calls paired with their returns, DiSEqC
// requests as transmissions on the wire with the gap to the one before, remote polls as ticks, keys
// or bands of idle polls, and the commands the host was handed; a run of polls or commands as one
// element that says how many it stands for.
#include "tools/timeline/page_elements.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "device/property_sets.h"

namespace tools {
namespace {

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f ms", ms);
  return text;
}

std::string StringField(const nlohmann::json& fields, const char* name) {
  const auto found = fields.find(name);
  return found != fields.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A code as "0x09", the held value of the pin road as "held".
std::string KeyLabel(const RequestMeaning& meaning, std::uint32_t code) {
  if (meaning.road != Road::Filter && code == bdaext::kTunerExtKeyHeld) return "held";
  char text[16];
  std::snprintf(text, sizeof(text), code <= 0xFF ? "0x%02lX" : "0x%lX", static_cast<unsigned long>(code));
  return text;
}

class Builder {
 public:
  void Add(const TimelineEntry& entry) {
    const Event& event = entry.event;
    if (event.call) {
      Host(entry, *event.call);
    } else if (event.request && event.meaning.message) {
      Transmission(entry, *event.meaning.message);
    } else if (event.request && event.meaning.remotePoll) {
      Poll(entry);
    } else if (event.command) {
      PageElement command = Element("command", entry, entry.ms, 0, *event.command);
      elements_.push_back(std::move(command));
    }
  }

  void Remark(const TimelineRemark& remark) {
    const std::string said = StringField(remark.fields, "event");
    if (said == "road") facts_.roads.push_back(remark.line);
    if (said == "verdict" || said == "check") facts_.verdicts.push_back(remark.line);
  }

  PageContent Finish(const std::optional<TimelineDifference>& difference) {
    if (difference) {
      PageElement mark;
      mark.kind = "difference";
      mark.trace = difference->sentence;
      mark.ms = difference->ms;
      mark.label = "first difference";
      elements_.push_back(std::move(mark));
    }
    // A host call is appended when it returns but placed at its start, so elements arrive out of
    // time order. The stable sort keeps equal times as they were added, which puts the difference
    // mark after other elements of the same ms.
    std::stable_sort(elements_.begin(), elements_.end(),
                     [](const PageElement& a, const PageElement& b) { return a.ms < b.ms; });
    facts_.holding = Holding();
    return {std::move(elements_), facts_};
  }

 private:
  static PageElement Element(const char* kind, const TimelineEntry& entry, double ms, double duration,
                             std::string label) {
    PageElement element;
    element.kind = kind;
    element.trace = entry.line;
    element.ms = ms;
    element.durationMs = duration;
    element.label = std::move(label);
    element.times = entry.times;
    element.everyMs = entry.everyMs;
    return element;
  }

  void Host(const TimelineEntry& entry, HostCall host) {
    const Event& event = entry.event;
    if (!event.returned) {  // the call, before it returned
      calls_[host] = entry.ms;
      return;
    }
    const auto open = calls_.find(host);
    const double start = open != calls_.end() ? open->second : entry.ms;
    if (open != calls_.end()) calls_.erase(open);
    PageElement call = Element("host-call", entry, start, entry.ms - start,
                               std::string(HostCallName(host)) + " \u2192 " + *event.returned);
    if (event.failed) call.classes.push_back("refused");
    if (host == HostCall::Create) {
      if (!event.failed) facts_.createdMs = start;
      facts_.refused = event.failed;
    }
    if (host == HostCall::Destroy) facts_.destroyedMs = entry.ms;
    elements_.push_back(std::move(call));
  }

  void Transmission(const TimelineEntry& entry, const SentMessage& message) {
    const Event& event = entry.event;
    const double wire = kBusQuietMs + kBusByteMs * static_cast<double>(message.length);
    // The probe traces a request when the driver returns; it was handed over when the driver took it.
    const double handed = entry.ms - event.heldMs.value_or(0);
    PageElement block = Element("transmission", entry, handed, wire, message.words.words);
    block.heldMs = event.heldMs;
    if (message.words.repeat) block.classes.push_back("repeat");
    if (event.failed) {
      block.classes.push_back("failed");
      block.note = "refused by the driver";
    }
    if (last_) {
      block.gapFromMs = last_->returnedMs;
      const double gap = handed - last_->returnedMs;
      const double early = last_->handedMs + last_->wireMs - handed;
      block.note += (block.note.empty() ? "" : "; ") + std::string("gap ") + Ms(gap) + " after the one before";
      if (early > 0.05) {
        block.classes.push_back("early");
        block.note += "; early: " + Ms(early) + " before the one before can have left the wire";
      }
    }
    last_ = Sent{handed, entry.ms, wire};
    if (event.heldMs) held_.push_back({*event.heldMs, wire});
    elements_.push_back(std::move(block));
  }

  void Poll(const TimelineEntry& entry) {
    const Event& event = entry.event;
    const RequestMeaning& meaning = event.meaning;
    PageElement poll;
    if (meaning.idle) {
      poll = Element("idle-polls", entry, entry.ms, entry.lastMs - entry.ms,
                     std::to_string(entry.repeats) + " idle poll" + (entry.repeats == 1 ? "" : "s"));
      poll.count = entry.repeats;
    } else if (!event.failed && meaning.code) {
      poll = Element("key", entry, entry.ms, 0, KeyLabel(meaning, *meaning.code));
    } else {
      poll = Element("poll", entry, entry.ms, 0, event.failed ? "failed" : "poll");
      if (event.failed) poll.classes.push_back("failed");
    }
    if (meaning.shortPoll) {
      poll.classes.push_back("short");
      poll.note = "fewer bytes returned than the value holds";
    }
    elements_.push_back(std::move(poll));
  }

  // Whether the driver held each DiSEqC request until its message could be out.
  std::string Holding() const {
    if (held_.empty()) {
      // Nothing was measured: the sentence says so only if there was a transmission, and otherwise
      // stays empty, which leaves the paragraph off the page.
      return last_ ? "How long the driver held each DiSEqC request is not known for this run (the probe measures it)."
                   : "";
    }
    double shortest = held_.front().first;
    double longest = shortest;
    bool untilOut = true;
    for (const auto& [held, wire] : held_) {
      shortest = std::min(shortest, held);
      longest = std::max(longest, held);
      // Each request is compared with its own time on the wire, as messages differ in length. A
      // single one released more than 0.05 ms too soon changes the sentence for the whole run.
      if (held + 0.05 < wire) untilOut = false;
    }
    // A driver that returns at once holds a request for microseconds: two places show it.
    auto held = [](double ms) {
      char text[32];
      std::snprintf(text, sizeof(text), ms < 1 ? "%.2f ms" : "%.1f ms", ms);
      return std::string(text);
    };
    const std::string range =
        held(shortest) == held(longest) ? held(shortest) : held(shortest) + " to " + held(longest);
    if (untilOut) {
      return "The driver held each DiSEqC request " + range + ", until its message could be out on the wire.";
    }
    return "The driver held each DiSEqC request " + range +
           ", less than its message takes on the wire: it returns before the message is out, so one handed over "
           "early would go out on top of the one before.";
  }

  struct Sent {
    double handedMs;
    double returnedMs;
    double wireMs;
  };
  std::vector<PageElement> elements_;
  std::map<HostCall, double> calls_;  // host calls made and not yet returned
  std::optional<Sent> last_;
  std::vector<std::pair<double, double>> held_;  // each transmission's holding and time on the wire
  PageFacts facts_;
};

}  // namespace

PageContent BuildPage(const std::vector<TimelineEntry>& entries, const std::vector<TimelineRemark>& remarks,
                      const std::optional<TimelineDifference>& difference) {
  Builder builder;
  for (const TimelineEntry& entry : entries) builder.Add(entry);
  for (const TimelineRemark& remark : remarks) builder.Remark(remark);
  return builder.Finish(difference);
}

}  // namespace tools
