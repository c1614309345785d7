/*
 * Turns the built page into one JSON object, the elements in the order they came. Trace, label and
 * note go through TerminalText, and times are rounded on the way. Timeline::Html writes the result
 * into the page through ScriptJson.
 */
#include "tools/timeline/page_data.h"

#include <cstdio>
#include <cstdlib>

#include "tools/system_text/terminal_text.h"
#include "tools/timeline/page_text.h"

namespace tools {
namespace {

// Times to a hundredth of a ms: finer than any screen draws them, and a page no larger than it needs.
double Rounded(double ms) {
  char text[32];
  // Going through decimal text gives the double nearest two places, so 12.3456 becomes 12.35 and
  // is written that short.
  std::snprintf(text, sizeof(text), "%.2f", ms);
  return std::strtod(text, nullptr);
}

nlohmann::json Element(const PageElement& element) {
  nlohmann::json item = {{"kind", element.kind},
                         {"trace", TerminalText(element.trace)},
                         {"t", Rounded(element.ms)},
                         {"d", Rounded(element.durationMs)},
                         {"label", TerminalText(element.label)}};
  // From here a key is left out when it would hold its default, so a reader must take a missing
  // count or times as 1.
  if (!element.note.empty()) item["note"] = TerminalText(element.note);
  if (!element.classes.empty()) item["marks"] = element.classes;
  if (element.heldMs) item["held"] = Rounded(*element.heldMs);
  if (element.gapFromMs) item["gapFrom"] = Rounded(*element.gapFromMs);
  if (element.count != 1) item["count"] = element.count;
  if (element.times > 1) {
    item["every"] = Rounded(element.everyMs);
    item["times"] = element.times;
  }
  return item;
}

}  // namespace

nlohmann::json PageData(const PageContent& page) {
  // Made an array at once, since a default json value is null and a page without elements would
  // give that instead of [].
  nlohmann::json elements = nlohmann::json::array();
  for (const PageElement& element : page.elements) elements.push_back(Element(element));
  nlohmann::json life = nullptr;
  // Without a creation time life stays null; with one but no destruction, only its end is null.
  if (page.facts.createdMs) {
    life = {
        {"from", Rounded(*page.facts.createdMs)},
        {"to", page.facts.destroyedMs ? nlohmann::json(Rounded(*page.facts.destroyedMs)) : nlohmann::json(nullptr)}};
  }
  return {{"bus", {{"quietMs", kBusQuietMs}, {"byteMs", kBusByteMs}}}, {"life", life}, {"elements", elements}};
}

}  // namespace tools
