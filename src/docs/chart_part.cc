/*
 * Builds a chart's workbook, XML and relationships in memory, then files them in a package under
 * names made from the chart's number. BuildChart and Add must be given the same number, because
 * the relationship text already names the workbook.
 */
#include "docs/chart_part.h"

#include <absl/strings/str_format.h>

#include "base/errors.h"
#include "docs/chart_workbook.h"
#include "docs/chart_xml.h"

namespace ks::docs {

void ChartPart::Add(Package& pkg, int number, std::string_view folder) const {
  pkg.Add(absl::StrFormat("%s/charts/chart%d.xml", folder, number),
          "application/vnd.openxmlformats-officedocument.drawingml.chart+xml", xml);
  pkg.Add(absl::StrFormat("%s/charts/_rels/chart%d.xml.rels", folder, number), "", rels);
  pkg.Add(absl::StrFormat("%s/embeddings/Microsoft_Excel_Worksheet%d.xlsx", folder, number), "",
          xlsx);
}

ChartPart BuildChart(Plot& plot, int number, int text_size, const Palette& palette) {
  plot.text_sz = text_size;
  ChartPart part;
  try {
    part.xlsx = ChartWorkbook(plot);
  } catch (const IoError&) {
    Wrap(absl::StrFormat("chart %d workbook", number));
  }
  part.xml = ChartXml(plot, palette);
  // The target is relative to the charts folder: from ppt/charts/chart3.xml it leads to
  // ppt/embeddings/Microsoft_Excel_Worksheet3.xlsx, where Add puts the workbook.
  part.rels =
      RelsXml({{"rId1", std::string(kRelPackage),
                absl::StrFormat("../embeddings/Microsoft_Excel_Worksheet%d.xlsx", number)}});
  return part;
}

}  // namespace ks::docs
