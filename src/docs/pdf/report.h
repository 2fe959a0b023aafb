// File: docs/pdf/report.h
//
// The executive brief as a PDF: portrait A4 pages with a cover (title, byline, up to four
// headline figures and the summary), then each brief page's findings two to a PDF page, each
// drawn with its figures, chart or table, and last a page on how the figures were made.
// The briefs service fills a ReportDoc and names the file; ReportPDF only draws.
//
// ReportPDF keeps nothing between calls; any number of briefs may be rendered at once.
//
// Example:
//   ReportDoc doc{.title = "Quarterly review", .generated = absl::Now()};
//   std::string file = ReportPDF(doc);
#pragma once

#include <absl/time/time.h>

#include <string>
#include <vector>

#include "boards/views.h"
#include "docs/pdf/canvas.h"

namespace ks::docs::pdf {

// One headline figure of the cover.
struct ReportFigure {
  std::string label;
  std::string value;
  std::string delta;  // may be empty
  std::string tone;   // "up", "down"; anything else is neutral
};

struct ReportFinding {
  std::string title;
  std::string text;  // when empty, the value's headline stands in
  std::string source;
  std::string kind;         // "number", "table" or "chart"; empty or blank counts as "chart"
  boards::TileValue value;  // an empty status means no value was worked out
  std::string error;        // why no value was worked out; may be empty
  bool edited = false;      // carried for the briefs service, not shown
};

struct ReportPage {
  std::string title;  // the running header of its PDF pages; may be empty
  std::vector<ReportFinding> findings;
};

struct ReportDoc {
  std::string title;
  std::string subtitle;      // may be empty
  std::string prepared_for;  // may be empty
  std::string prepared_by;   // may be empty
  absl::Time generated;
  std::string summary;  // a line feed separates paragraphs; may be empty
  std::vector<ReportFigure> cover;
  std::vector<ReportPage> pages;
  std::vector<std::string> how_made;  // one line each; may be empty
  std::string fingerprint;            // may be empty
};

// The bytes of the brief's PDF; dates are shown in `zone`. Never fails.
std::string ReportPDF(const ReportDoc& doc, absl::TimeZone zone = absl::LocalTimeZone());

// The drawn pages, in order: cover, finding pages, closing page.
std::vector<Page> ReportPages(const ReportDoc& doc, absl::TimeZone zone);

}  // namespace ks::docs::pdf
