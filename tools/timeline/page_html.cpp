// Writing the page: the head with the run's facts, the summary and the verdict; the chart, drawn by
// the page's own script from the data written beside it; and the trace as text, each run's first and
// last lines with how many came between. Every piece of text is escaped: a tuner's name comes from
// its driver.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "tools/system_text/terminal_text.h"
#include "tools/timeline/page_assets.h"
#include "tools/timeline/page_data.h"
#include "tools/timeline/page_elements.h"
#include "tools/timeline/page_text.h"
#include "tools/timeline/timeline.h"

namespace tools {
namespace {

// Text from outside as the page's markup shows it.
std::string Markup(const std::string& text) { return Escaped(TerminalText(text)); }

std::string Life(const PageFacts& facts) {
  char text[96];
  // Refusal is tested first, so it wins even when an earlier creation left a createdMs. Without
  // any creation in the trace the result is empty and Html drops the paragraph.
  if (facts.refused) return "No instance: the plug-in refused the tuner.";
  if (!facts.createdMs) return "";
  // An instance with no traced destruction gets an open-ended sentence.
  if (!facts.destroyedMs) {
    std::snprintf(text, sizeof(text), "The instance lived from %.1f ms.", *facts.createdMs);
  } else {
    std::snprintf(text, sizeof(text), "The instance lived from %.1f ms to %.1f ms.", *facts.createdMs,
                  *facts.destroyedMs);
  }
  return text;
}

// The trace beneath the chart: every line, but of each cycle of runs its first lines and its last,
// with how many came between them, in the order they came.
void WriteTrace(std::ostringstream& out, const EntryRuns& runs) {
  const std::vector<TimelineEntry>& entries = runs.entries();
  auto cycle = runs.cycles().begin();
  for (std::size_t i = 0; i < entries.size();) {
    if (cycle == runs.cycles().end() || cycle->first != i) {
      out << Markup(entries[i++].line) << '\n';
      continue;
    }
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(i);
    const auto end = first + static_cast<std::ptrdiff_t>(cycle->lines);
    long long between = 0;
    int fewest = first->times;
    for (auto run = first; run != end; ++run) {
      out << Markup(run->line) << '\n';
      between += run->times - 2;
      fewest = std::min(fewest, run->times);
    }
    if (between > 0) {
      char every[48];
      std::snprintf(every, sizeof(every), "%.1f ms", first->everyMs);
      out << "             \u2026 " << between << (between == 1 ? " line" : " lines") << " more: the "
          << (cycle->lines == 1 ? std::string("line") : std::to_string(cycle->lines) + " lines")
          << " above again every " << every << '\n';
    }
    // The cycle may end within a round: the runs it began have one line more, the last ones.
    for (const int times : {fewest, fewest + 1}) {
      for (auto run = first; run != end; ++run) {
        if (run->times == times) out << Markup(MemberLine(*run, times - 1)) << '\n';
      }
    }
    i += cycle->lines;
    ++cycle;
  }
}

}  // namespace

std::string Timeline::Html() const {
  const PageContent page = BuildPage(entries_.entries(), remarks_, difference_);
  std::ostringstream out;
  const std::string title = title_.empty() ? "bdaext timeline" : title_;
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      // Nothing from outside: no request can leave the page.
      << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
         "script-src 'unsafe-inline'\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" << Markup(title) << "</title>\n<style>"
      << kTimelineCss << "</style></head>\n<body>\n<header><h1>" << Markup(title) << "</h1>\n<div id=\"facts\">\n";
  const std::string life = Life(page.facts);
  if (!life.empty()) out << "<p id=\"life\">" << Markup(life) << "</p>\n";
  for (const std::string& road : page.facts.roads) out << "<p id=\"road\">" << Markup(road) << "</p>\n";
  if (!page.facts.holding.empty()) out << "<p id=\"holding\">" << Markup(page.facts.holding) << "</p>\n";
  for (const std::string& verdict : page.facts.verdicts) {
    out << "<p class=\"verdict\">" << Markup(verdict) << "</p>\n";
  }
  if (difference_) out << "<p class=\"verdict differs\">" << Markup(difference_->sentence) << "</p>\n";
  if (incomplete_) {
    out << "<p id=\"incomplete\" class=\"verdict differs\">The run did not end: this page shows it up to then. "
        << Markup(*incomplete_) << "</p>\n";
  }
  out << "</div>\n<pre id=\"summary\" aria-label=\"summary\">";
  for (const TimelineRemark& remark : remarks_) out << Markup(remark.line) << '\n';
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
      << kTimelineDefs
      << "<g id=\"lanes\"></g><g id=\"axis\"></g><g id=\"elements\" clip-path=\"url(#plot)\"></g></svg>\n"
      << "<div id=\"tip\" role=\"status\" hidden></div>\n";
  out << "<section id=\"legend\" aria-label=\"legend\">" << kTimelineLegend << "</section>\n";
  out << "<details id=\"trace\" open><summary>The trace</summary><pre>";
  WriteTrace(out, entries_);
  out << "</pre></details>\n<script type=\"application/json\" id=\"timeline-data\">" << ScriptJson(PageData(page))
      << "</script>\n<script>" << kTimelineScript << "</script>\n</body></html>\n";
  return out.str();
}

}  // namespace tools
