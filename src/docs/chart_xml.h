// File: docs/chart_xml.h
//
// The DrawingML chart part of a plot: the chart an office application draws natively and can
// re-plot from the embedded workbook (chart_workbook.h), whose cells the part's references and
// caches mirror. Category axes have id 111 and value axes 222; every outside text is cleaned and
// escaped, so no title or label can make the part malformed.
//
// Pure function; callable from any thread.
#pragma once

#include <string>

#include "docs/colours.h"
#include "docs/plot.h"

namespace ks::docs {

// The chart part's text for `plot`, with text sizes from plot.Sz and text colours from
// `palette` (ink, muted, grid, zero). Never fails.
std::string ChartXml(const Plot& plot, const Palette& palette);

}  // namespace ks::docs
