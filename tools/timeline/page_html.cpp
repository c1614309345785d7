// Writing the page: the head with the run's facts, the summary and the verdict; the chart's elements,
// each a group with its kind, trace line, time and label, laid out by the page's own script; and the
// whole trace as text. Every piece of text is escaped: a tuner's name comes from its driver.
#include <cstdio>
#include <sstream>

#include "tools/timeline/page_assets.h"
#include "tools/timeline/page_elements.h"
#include "tools/timeline/timeline.h"

namespace tools {
namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

void WriteElement(std::ostringstream& out, const PageElement& element) {
  out << "<g class=\"el " << element.kind;
  for (const std::string& mark : element.classes) out << ' ' << mark;
  out << "\" data-kind=\"" << element.kind << "\" data-trace=\"" << Escaped(element.trace) << "\" data-t=\""
      << Number(element.ms) << "\" data-d=\"" << Number(element.durationMs) << '"';
  if (element.heldMs) out << " data-held=\"" << Number(*element.heldMs) << '"';
  if (element.gapFromMs) out << " data-gap-from=\"" << Number(*element.gapFromMs) << '"';
  out << "><text class=\"label\">" << Escaped(element.label) << "</text>";
  if (!element.note.empty()) out << "<text class=\"note\">" << Escaped(element.note) << "</text>";
  out << "</g>\n";
}

std::string Life(const PageFacts& facts) {
  char text[96];
  if (facts.refused) return "No instance: the plug-in refused the tuner.";
  if (!facts.createdMs) return "";
  if (!facts.destroyedMs) {
    std::snprintf(text, sizeof(text), "The instance lived from %.1f ms.", *facts.createdMs);
  } else {
    std::snprintf(text, sizeof(text), "The instance lived from %.1f ms to %.1f ms.", *facts.createdMs,
                  *facts.destroyedMs);
  }
  return text;
}

}  // namespace

std::string Timeline::Html() const {
  const PageContent page = BuildPage(entries_, difference_);
  std::ostringstream out;
  const std::string title = title_.empty() ? "bdaext timeline" : title_;
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      // Nothing from outside: no request can leave the page.
      << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
         "script-src 'unsafe-inline'\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" << Escaped(title) << "</title>\n<style>"
      << kTimelineCss << "</style></head>\n<body>\n<header><h1>" << Escaped(title) << "</h1>\n<div id=\"facts\">\n";
  const std::string life = Life(page.facts);
  if (!life.empty()) out << "<p id=\"life\">" << Escaped(life) << "</p>\n";
  for (const std::string& remark : remarks_) {
    if (remark.rfind("road detected: ", 0) == 0) out << "<p id=\"road\">" << Escaped(remark) << "</p>\n";
  }
  if (!page.facts.holding.empty()) out << "<p id=\"holding\">" << Escaped(page.facts.holding) << "</p>\n";
  for (const std::string& remark : remarks_) {
    if (remark.rfind("verdict: ", 0) == 0 || remark.rfind("check: ", 0) == 0) {
      out << "<p class=\"verdict\">" << Escaped(remark) << "</p>\n";
    }
  }
  if (difference_) out << "<p class=\"verdict differs\">" << Escaped(difference_->sentence) << "</p>\n";
  if (incomplete_) {
    out << "<p id=\"incomplete\" class=\"verdict differs\">The run did not end: this page shows it up to then. "
        << Escaped(*incomplete_) << "</p>\n";
  }
  out << "</div>\n<pre id=\"summary\" aria-label=\"summary\">";
  for (const std::string& remark : remarks_) out << Escaped(remark) << '\n';
  out << "</pre></header>\n";
  out << "<div id=\"toolbar\" role=\"toolbar\" aria-label=\"time axis\">"
         "<button id=\"fit\" type=\"button\">Fit the whole run</button>"
         "<button id=\"zoom-in\" type=\"button\" aria-label=\"zoom in\">+</button>"
         "<button id=\"zoom-out\" type=\"button\" aria-label=\"zoom out\">\u2212</button>"
         "<button id=\"pan-left\" type=\"button\" aria-label=\"earlier\">\u2190</button>"
         "<button id=\"pan-right\" type=\"button\" aria-label=\"later\">\u2192</button>"
         "<output id=\"range\" aria-live=\"polite\"></output>"
         "<span class=\"help\">wheel or +/\u2212 to zoom, drag or \u2190/\u2192 to pan, 0 to fit; "
         "Tab to each element, Enter to copy its line</span></div>\n";
  out << "<svg id=\"chart\" role=\"group\" aria-label=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\">"
         "<g id=\"lanes\"></g><g id=\"axis\"></g><g id=\"elements\">\n";
  for (const PageElement& element : page.elements) WriteElement(out, element);
  out << "</g></svg>\n<div id=\"tip\" role=\"status\" hidden></div>\n";
  out << "<section id=\"legend\" aria-label=\"legend\">" << kTimelineLegend << "</section>\n";
  out << "<details id=\"trace\" open><summary>The trace</summary><pre>";
  for (const TimelineEntry& entry : entries_) out << Escaped(entry.line) << '\n';
  out << "</pre></details>\n<script>" << kTimelineScript << "</script>\n</body></html>\n";
  return out.str();
}

}  // namespace tools
