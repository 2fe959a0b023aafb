// File: docs/document.h
//
// The one document model both Office writers take: a `Doc` of cover figures and pages of
// findings (words, an answer chart, an answer table, speaker notes), filled by the brief and
// board exports. Writers never change the caller's Doc; they work on the copy `Defaults` gives.
// Also here: the document-level texts (byline, "How this was made" lines, dates), its palette,
// its paper and its document properties.
//
// Plain values and pure functions; the functions read the brand and the active region at the
// moment of the call and are callable from any thread.
//
// Example:
//   Doc doc = Defaults(input, SystemClock().Now());
//   Palette palette = ColoursOf(doc);
//   AddDocProps(pkg, PropsOf(doc));
#pragma once

#include <absl/time/time.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/chart.h"
#include "answer/shaped.h"
#include "docs/colours.h"
#include "docs/package.h"

namespace ks::docs {

// One headline figure of the cover.
struct Figure {
  std::string label;
  std::string value;  // already formatted
  std::string delta;  // optional
  std::string tone;   // "up", "down" or neutral: picks the colour of `delta`
};

struct Finding {
  std::string title;                   // optional
  std::string text;                    // split into paragraphs by Paras
  std::optional<answer::Chart> chart;  // a native chart, or figure tiles for "tiles"
  std::optional<answer::AnswerTable> table;
  std::string notes;  // speaker notes (decks only)
};

struct Page {
  std::string title;
  std::vector<Finding> findings;
};

struct Doc {
  std::string title;  // blank becomes "Executive brief"
  std::string subtitle;
  std::string prepared_for;
  std::string prepared_by;
  std::optional<absl::Time> generated;  // unset becomes the time of writing
  std::vector<Figure> cover;
  std::vector<Page> pages;
  std::vector<std::string> how_made;
  std::string logo;       // optional PNG bytes
  std::string accent;     // optional "#rgb" or "#rrggbb" replacing the brand's accent
  std::string page_size;  // "A4" or "LETTER" (any case, white space allowed); else A4
};

// The size of a page in twentieths of a point.
struct Paper {
  int w = 0;
  int h = 0;
};

// A copy of `doc` with a title ("Executive brief" when blank) and a time (`now` when unset).
Doc Defaults(const Doc& doc, absl::Time now);

// The palette of the brand's colours, with the document's readable accent.
Palette ColoursOf(const Doc& doc);

// The paper of `page_size`: A4 unless it names LETTER.
Paper PaperOf(std::string_view page_size);

// The non-blank lines of `text`, trimmed.
std::vector<std::string> Paras(std::string_view text);

// `t` in the active region's long date form ("5 March 2024").
std::string DateText(absl::Time t);

// "Prepared for X · Prepared by Y · <date>", leaving out the empty parts.
// REQUIRES: doc.generated is set (see Defaults).
std::string Byline(const Doc& doc);

// The "How this was made" lines: the document's own, then "Made with <product> on <date>."
// when the brand names a product. REQUIRES: doc.generated is set.
std::vector<std::string> HowMade(const Doc& doc);

// The document properties: title, subtitle as subject, author (or the product), the time
// stamp in UTC. REQUIRES: doc.generated is set.
DocProps PropsOf(const Doc& doc);

}  // namespace ks::docs
