// File: docs/chart_workbook.h
//
// The one-sheet XLSX workbook embedded beside every native chart: the data the office
// application re-plots from. Written by hand over the package writer (package.h) so that it is
// reproducible like the rest of the document: same plot, same bytes. Row 1 holds the headings
// in bold; each data column carries its number format. Texts are cleaned and passed through
// the spreadsheet cell guard, and always written as inline strings, so "=1+1" arrives as the
// text "'=1+1" and never as a formula.
//
// Pure function; callable from any thread.
#pragma once

#include <string>

#include "docs/plot.h"

namespace ks::docs {

// The workbook's bytes. Throws IoError when the archive cannot be written.
std::string ChartWorkbook(const Plot& plot);

}  // namespace ks::docs
