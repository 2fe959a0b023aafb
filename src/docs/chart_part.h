// File: docs/chart_part.h
//
// One native chart ready for a DOCX or PPTX package: the chart part, its relationship part
// (pointing at the embedded workbook of the same number) and the workbook's bytes. Charts of one
// document are numbered from 1 in the order they are built; the writer that places a chart on a
// page makes its own relationship to "charts/chartN.xml".
//
// Example:
//   ChartPart chart = BuildChart(plot, 3, kDocxTextSize, palette);
//   chart.Add(pkg, 3, "ppt");   // ppt/charts/chart3.xml, its rels, the workbook
#pragma once

#include <string>
#include <string_view>

#include "docs/colours.h"
#include "docs/package.h"
#include "docs/plot.h"

namespace ks::docs {

// Base text sizes of charts, in hundredths of a point.
inline constexpr int kDocxChartTextSize = 900;
inline constexpr int kPptxChartTextSize = 1200;

struct ChartPart {
  std::string xml;
  std::string rels;
  std::string xlsx;

  // Appends "F/charts/chartN.xml", "F/charts/_rels/chartN.xml.rels" and
  // "F/embeddings/Microsoft_Excel_WorksheetN.xlsx" (F = `folder`, N = `number`).
  void Add(Package& pkg, int number, std::string_view folder) const;
};

// The chart `number` of a document drawn from `plot` at the base text size `text_size`; sets
// plot.text_sz first. Throws WrappedError "chart N workbook: ..." around the IoError of a
// workbook that cannot be written.
ChartPart BuildChart(Plot& plot, int number, int text_size, const Palette& palette);

}  // namespace ks::docs
