/*
 * Turns a board view into a Doc and hands it to the Word or PowerPoint writer. BoardDoc groups the
 * tiles into pages, and each tile becomes one finding with its text and, where its kind and data
 * allow, a chart or a table. Both formats share that one Doc, so a change to the grouping or the
 * findings affects both.
 */
#include "docs/office_file.h"

#include <absl/strings/str_format.h>

#include <map>

#include "base/strings.h"
#include "boards/settings.h"
#include "docs/docx.h"
#include "docs/pdf/board.h"
#include "docs/pdf/value_parts.h"
#include "docs/pptx.h"
#include "errcodes/error.h"

namespace ks::docs {

namespace {

// REQUIRES: `page` is at least 1, which BoardDoc ensures by clamping. With no name set, a board
// called "Sales" gives "Sales" for page 1 and "Sales (2)" for page 2.
std::string PageTitle(const boards::BoardView& view, const std::vector<std::string>& names,
                      int64_t page) {
  if (static_cast<size_t>(page) <= names.size() && !names[page - 1].empty()) {
    return names[page - 1];
  }
  if (page == 1) return view.board.name;
  return absl::StrFormat("%s (%d)", view.board.name, page);
}

Finding FindingOf(const boards::TileView& tile) {
  const boards::TileValue& value = tile.value;
  Finding finding{.title = tile.tile.title, .text = value.headline};
  // The error replaces the headline only while the value carries no status of its own.
  if (!tile.tile.refresh_error.empty() && value.status.empty()) {
    finding.text = ks::StrCat("Could not be worked out: ", tile.tile.refresh_error);
  }
  std::optional<answer::Chart> chart = pdf::ChartFromJson(value.chart);
  if (tile.tile.kind == "table") {
    finding.table = pdf::TableFromJson(value.table);
  } else if (tile.tile.kind == "number") {
    // A number tile keeps only a chart of type "tiles"; with any other chart, its finding has just
    // the title and text.
    if (chart && chart->type == "tiles") finding.chart = std::move(chart);
  } else {
    if (chart) {
      finding.chart = std::move(chart);
    } else {
      // The table is used only when no chart could be read, so such a finding never holds both.
      finding.table = pdf::TableFromJson(value.table);
    }
  }
  return finding;
}

}  // namespace

Doc BoardDoc(const boards::BoardView& view, std::string_view prepared_by, absl::Time generated,
             absl::TimeZone zone) {
  Doc doc{.title = view.board.name,
          .subtitle = view.board.description,
          .prepared_by = std::string(prepared_by),
          .generated = generated,
          .page_size = "A4"};
  const std::vector<std::string> names = boards::SettingsOf(view.board.settings).pages;
  std::map<int64_t, size_t> page_at;  // page number -> position in doc.pages
  for (const boards::TileView& tile : view.tiles) {
    const int64_t number = std::max<int64_t>(tile.tile.page, 1);
    // Pages follow the first appearance of their number among the tiles, and numbers without tiles
    // add no page: tiles on 3, 1, 3 give two pages, 3 then 1. The map stores positions, not
    // pointers, because push_back may move the pages.
    auto [it, added] = page_at.try_emplace(number, doc.pages.size());
    if (added) doc.pages.push_back({.title = PageTitle(view, names, number)});
    doc.pages[it->second].findings.push_back(FindingOf(tile));
  }
  if (view.refreshed_at) {
    doc.how_made.push_back(ks::StrCat("Figures worked out ",
                                      pdf::LongTime(*view.refreshed_at, zone),
                                      ", as a user without administrator rights sees them."));
  }
  return doc;
}

std::string OfficeFile(const boards::BoardView& view, std::string_view prepared_by,
                       std::string_view format, absl::Time generated, absl::TimeZone zone) {
  // The format name is matched exactly, so "DOCX" in capitals reaches the throw.
  if (format == "docx") return DOCX(BoardDoc(view, prepared_by, generated, zone));
  if (format == "pptx") return PPTX(BoardDoc(view, prepared_by, generated, zone));
  throw ks::Fail("KS3-5002", "format is pdf, pptx or docx");
}

}  // namespace ks::docs
