/*
 * Builds the chart part as one string, appended in document order to the out_ buffer of a
 * short-lived writer. Write lays down the outer elements and calls Title and Group; Group picks
 * the chart element from the plot's kind, has Series emit the data, then adds the axes that
 * element refers to. Formula and the cache writers turn positions in the plot into sheet
 * references with copies of the values beside them. The schema fixes the order of child elements,
 * so moving an append can make the part invalid even while the XML stays well formed.
 */
#include "docs/chart_xml.h"

#include "base/strings.h"
#include "docs/numbers.h"
#include "docs/package.h"
#include "docs/xml_text.h"

namespace ks::docs {
namespace {

// The chart element lists both ids, and each axis names its own and the other's in c:crossAx, so
// all of these must agree. Scatter and bubble plots have no category axis and give this id to
// their horizontal value axis.
constexpr std::string_view kCategoryAxisId = "111";
constexpr std::string_view kValueAxisId = "222";
constexpr std::string_view kWhite = "FFFFFF";
// Makes a shape invisible without removing it; used for the chart and plot backgrounds, label
// boxes and hidden series.
constexpr std::string_view kNoFillNoLine = "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>";

// The value is pasted in without escaping, so it must already be valid inside an XML attribute.
// Free text goes through Esc instead.
std::string Val(std::string_view tag, std::string_view value) {
  return StrCat("<", tag, " val=\"", value, "\"/>");
}

// A call such as Val(tag, 0) lands here because int is an exact match, while a string_view would
// need a conversion. The temporary string lives until the inner call returns.
std::string Val(std::string_view tag, int value) { return Val(tag, std::to_string(value)); }

std::string Solid(std::string_view colour) {
  return StrCat("<a:solidFill><a:srgbClr val=\"", colour, "\"/></a:solidFill>");
}

// Width is in EMU, 12700 to the point, so 9525 is a line of 0.75 pt.
std::string Line(int width, std::string_view colour) {
  return StrCat("<a:ln w=\"", width, "\">", Solid(colour), "</a:ln>");
}

std::string OutlineShape(int width, std::string_view colour) {
  return StrCat("<c:spPr>", Line(width, colour), "</c:spPr>");
}

std::string Gridlines(std::string_view colour) {
  return StrCat("<c:majorGridlines>", OutlineShape(9525, colour), "</c:majorGridlines>");
}

// One paragraph of rich text, as chart and axis titles carry.
std::string RichTitle(std::string_view text, int size, bool bold, std::string_view colour) {
  // This fragment begins inside an open tag: it adds the attributes, closes the tag with ">" and
  // puts the fill in as a child. Each use must therefore supply the element name before it and the
  // end tag after it. Size is in hundredths of a point.
  const std::string props = StrCat(" sz=\"", size, "\" b=\"", bold ? 1 : 0, "\">", Solid(colour));
  return StrCat("<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr", props,
                "</a:defRPr></a:pPr><a:r><a:rPr lang=\"en-US\"", props, "</a:rPr><a:t>", Esc(text),
                "</a:t></a:r></a:p></c:rich></c:tx>", Val("c:overlay", 0), "</c:title>");
}

class ChartWriter {
 public:
  // Both arguments are kept as references, so they must outlive the writer.
  ChartWriter(const Plot& plot, const Palette& palette) : plot_(plot), palette_(palette) {}

  std::string Write();

 private:
  bool Is(std::string_view kind) const { return plot_.kind == kind; }
  bool ScatterLike() const { return Is("scatter") || Is("bubble"); }
  bool Slices() const { return Is("pie") || Is("doughnut"); }
  bool HorizontalBars() const { return Is("bar") && plot_.dir == "bar"; }

  void Title();
  void Group();
  void Series();
  void SeriesShape(const PlotSeries& s);
  void Marker(const PlotSeries& s);
  void Points(const PlotSeries& s);
  void DataLabels(const PlotSeries& s);
  void SeriesData(const PlotSeries& s, size_t index);
  void CatAxis();
  void ValueAxis(std::string_view id, std::string_view crosses_id, std::string_view position,
                 std::string_view format, bool shown, std::string_view title);
  void AxisTitle(std::string_view text);
  void TxPr(int size, bool bold, std::string_view colour);
  void StrCache(const std::vector<std::string>& texts);
  void NumRef(size_t column, const std::vector<std::optional<double>>& values,
              std::string_view format);
  void Formula(size_t column, size_t first_row, size_t last_row);

  const Plot& plot_;
  const Palette& palette_;
  std::string out_;
};

std::string ChartWriter::Write() {
  out_ = std::string(kXmlHead);
  out_ +=
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  out_ += Val("c:date1904", 0) + Val("c:lang", "en-US") + Val("c:roundedCorners", 0);
  out_ += "<c:chart>";
  Title();
  out_ += "<c:plotArea><c:layout/>";
  Group();
  out_ += kNoFillNoLine;
  out_ += "</c:plotArea>";
  // The legend comes after the plot area and before c:plotVisOnly, as the schema demands; overlay
  // 0 reserves room for it instead of drawing it over the plot.
  if (plot_.legend) {
    out_ += "<c:legend>" + Val("c:legendPos", "b") + Val("c:overlay", 0);
    TxPr(plot_.Sz(0), false, palette_.muted);
    out_ += "</c:legend>";
  }
  // "gap" goes with NumRef leaving out missing values: a missing point shows as a break, not as a
  // zero.
  out_ += Val("c:plotVisOnly", 1) + Val("c:dispBlanksAs", "gap") + "</c:chart>";
  out_ += kNoFillNoLine;
  TxPr(plot_.Sz(0), false, palette_.muted);
  // rId1 is looked up in the chart part's own relationships, so the embedded workbook must be
  // registered there under that id.
  out_ += "<c:externalData r:id=\"rId1\">" + Val("c:autoUpdate", 0) + "</c:externalData>";
  out_ += "</c:chartSpace>";
  // A member is not moved implicitly on return, hence the explicit move. It leaves the buffer
  // spent, which is fine because Write restarts it from the XML head.
  return std::move(out_);
}

void ChartWriter::Title() {
  if (plot_.title.empty()) {
    // Without this flag an application may invent a title, typically from the name of a lone
    // series.
    out_ += Val("c:autoTitleDeleted", 1);
    return;
  }
  out_ += RichTitle(plot_.title, plot_.Sz(200), true, palette_.ink);
  out_ += Val("c:autoTitleDeleted", 0);
}

// Each branch writes the settings that precede the series, the series, the settings that follow
// them, and then the axes as siblings of the chart element. A kind that matches no branch adds
// nothing to the plot area.
void ChartWriter::Group() {
  const std::string axis_ids = Val("c:axId", kCategoryAxisId) + Val("c:axId", kValueAxisId);
  if (Is("bar")) {
    out_ += "<c:barChart>" + Val("c:barDir", plot_.dir) + Val("c:grouping", plot_.grouping) +
            Val("c:varyColors", 0);
    Series();
    out_ += Val("c:gapWidth", plot_.gap);
    // Stacked segments must share one slot, which takes an overlap of 100; otherwise they would
    // stand staggered side by side. Clustered bars of two or more series get -10, a gap of a tenth
    // of a bar's width. A single series has no neighbour and needs neither.
    if (plot_.grouping != "clustered") {
      out_ += Val("c:overlap", 100);
    } else if (plot_.series.size() > 1) {
      out_ += Val("c:overlap", -10);
    }
    out_ += axis_ids + "</c:barChart>";
    CatAxis();
    ValueAxis(kValueAxisId, kCategoryAxisId, plot_.ValAxPos(), plot_.format, plot_.val_axis,
              plot_.y_title);
  } else if (Is("line")) {
    out_ += "<c:lineChart>" + Val("c:grouping", "standard") + Val("c:varyColors", 0);
    Series();
    out_ += Val("c:marker", 1) + axis_ids + "</c:lineChart>";
    CatAxis();
    ValueAxis(kValueAxisId, kCategoryAxisId, "l", plot_.format, true, plot_.y_title);
  } else if (Is("radar")) {
    out_ += "<c:radarChart>" + Val("c:radarStyle", "marker") + Val("c:varyColors", 0);
    Series();
    out_ += axis_ids + "</c:radarChart>";
    CatAxis();
    ValueAxis(kValueAxisId, kCategoryAxisId, "l", plot_.format, true, "");
  } else if (Is("pie")) {
    // Pies and doughnuts have no axes, so axis_ids is left out; varyColors 1 lets each slice take
    // its own colour.
    out_ += "<c:pieChart>" + Val("c:varyColors", 1);
    Series();
    out_ += Val("c:firstSliceAng", 0) + "</c:pieChart>";
  } else if (Is("doughnut")) {
    out_ += "<c:doughnutChart>" + Val("c:varyColors", 1);
    Series();
    out_ += Val("c:firstSliceAng", 0) + Val("c:holeSize", 55) + "</c:doughnutChart>";
  } else if (ScatterLike()) {
    const std::string tag = Is("scatter") ? "c:scatterChart" : "c:bubbleChart";
    out_ += "<" + tag + ">";
    if (Is("scatter")) out_ += Val("c:scatterStyle", "lineMarker");
    out_ += Val("c:varyColors", 0);
    Series();
    if (Is("bubble")) {
      out_ +=
          Val("c:bubbleScale", 60) + Val("c:showNegBubbles", 0) + Val("c:sizeRepresents", "area");
    }
    out_ += axis_ids + "</" + tag + ">";
    // Both axes are value axes here. The horizontal one borrows the category id, and the two calls
    // swap the id pair so that each axis crosses the other.
    ValueAxis(kCategoryAxisId, kValueAxisId, "b", plot_.x_format, true, plot_.x_title);
    ValueAxis(kValueAxisId, kCategoryAxisId, "l", plot_.format, true, plot_.y_title);
  }
}

void ChartWriter::Series() {
  for (size_t i = 0; i < plot_.series.size(); ++i) {
    const PlotSeries& s = plot_.series[i];
    out_ += "<c:ser>" + Val("c:idx", static_cast<int>(i)) + Val("c:order", static_cast<int>(i));
    out_ += "<c:tx><c:strRef>";
    // The series name is the heading in row 1. Column 0 holds categories or x values, so series i
    // is headed in column i + 1; for scatter and bubble plots the y column is always 1.
    Formula(ScatterLike() ? 1 : i + 1, 1, 1);
    StrCache({s.name});
    out_ += "</c:strRef></c:tx>";
    SeriesShape(s);
    // Keeps negative values in the series colour instead of an inverted fill. It must stand
    // between the shape and the points.
    if (Is("bar") || Is("bubble")) out_ += Val("c:invertIfNegative", 0);
    if (Is("line") || Is("radar") || Is("scatter")) Marker(s);
    Points(s);
    DataLabels(s);
    SeriesData(s, i);
    out_ += "</c:ser>";
  }
}

void ChartWriter::SeriesShape(const PlotSeries& s) {
  // Tested first, so it wins over the kind. The series is still written with its data and keeps
  // its place in the chart, for instance as an unseen segment of a stack.
  if (s.hidden) {
    out_ += kNoFillNoLine;
  } else if (Is("line") || Is("radar")) {
    out_ += StrCat("<c:spPr><a:ln w=\"28575\" cap=\"rnd\">", Solid(s.colour),
                   "<a:round/></a:ln></c:spPr>");
  } else if (Is("scatter")) {
    // The "lineMarker" style would join the points; an unfilled line leaves just the markers.
    out_ += "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>";
  } else if (Is("bubble")) {
    // Alpha is in thousandths of a percent: 70000 is 70% opaque, so overlapping bubbles show
    // through one another.
    out_ += StrCat("<c:spPr><a:solidFill><a:srgbClr val=\"", s.colour,
                   "\"><a:alpha val=\"70000\"/></a:srgbClr></a:solidFill>", Line(9525, kWhite),
                   "</c:spPr>");
  } else if (Slices()) {
    // No fill is set, since one series colour would flatten the slices; Points or varyColors
    // supplies the colours.
    out_ += OutlineShape(12700, kWhite);
  } else {
    out_ += StrCat("<c:spPr>", Solid(s.colour), "<a:ln><a:noFill/></a:ln></c:spPr>");
  }
}

void ChartWriter::Marker(const PlotSeries& s) {
  out_ += StrCat("<c:marker>", Val("c:symbol", "circle"), Val("c:size", 6), "<c:spPr>",
                 Solid(s.colour), Line(9525, kWhite), "</c:spPr></c:marker>");
}

// Overrides the colour of single points. The list may be shorter than the values, and an empty
// entry keeps the series look: {"", "D9582B"} writes one c:dPt, with idx 1.
void ChartWriter::Points(const PlotSeries& s) {
  for (size_t j = 0; j < s.colours.size(); ++j) {
    const std::string& colour = s.colours[j];
    if (colour.empty()) continue;
    out_ += "<c:dPt>" + Val("c:idx", static_cast<int>(j));
    if (Is("bar") || Is("bubble")) out_ += Val("c:invertIfNegative", 0);
    if (Slices()) {
      // A point's shape replaces that of its series, so the white outline between slices has to be
      // repeated here.
      out_ +=
          StrCat(Val("c:bubble3D", 0), "<c:spPr>", Solid(colour), Line(12700, kWhite), "</c:spPr>");
    } else {
      out_ += StrCat("<c:spPr>", Solid(colour), "<a:ln><a:noFill/></a:ln></c:spPr>");
    }
    out_ += "</c:dPt>";
  }
}

void ChartWriter::DataLabels(const PlotSeries& s) {
  if (!s.labels || s.hidden) {
    // Deletes labels explicitly for an unlabelled or hidden series; scatter and bubble series
    // simply get no label element.
    if (!ScatterLike()) out_ += "<c:dLbls>" + Val("c:delete", 1) + "</c:dLbls>";
    return;
  }
  // Every grouping other than "clustered" counts as stacked, the same test Group uses for the
  // overlap.
  const bool stacked = Is("bar") && plot_.grouping != "clustered";
  std::string_view position;
  std::string_view colour = palette_.ink;
  if (Is("pie")) {
    position = "bestFit";
  } else if (Is("doughnut")) {
    // The position stays empty because doughnut labels accept none; writing one makes the part
    // invalid for Office.
    colour = kWhite;
  } else if (Is("bar")) {
    // "outEnd" is not allowed on stacked bars, so their labels are centred. They then lie on the
    // fill and turn white, unless the series asks for ink.
    position = stacked ? "ctr" : "outEnd";
    if (stacked && !s.ink) colour = kWhite;
  } else if (Is("line")) {
    position = "t";
  }
  const std::string& format = s.format.empty() ? plot_.format : s.format;
  // sourceLinked 0 makes this format count rather than the one on the sheet's cells.
  out_ += "<c:dLbls><c:numFmt formatCode=\"" + Esc(format) + "\" sourceLinked=\"0\"/>";
  out_ += kNoFillNoLine;
  TxPr(plot_.Sz(-100), stacked, colour);
  if (!position.empty()) out_ += Val("c:dLblPos", position);
  out_ += Val("c:showLegendKey", 0) + Val("c:showVal", 1) + Val("c:showCatName", 0) +
          Val("c:showSerName", 0) + Val("c:showPercent", 0) + Val("c:showBubbleSize", 0);
  if (Slices()) out_ += Val("c:showLeaderLines", 1);
  out_ += "</c:dLbls>";
}

// Fixes the sheet layout that the references assume: column 0 holds x values or categories, then
// come the y values and bubble sizes, or one column for each series. The workbook must use the
// same columns.
void ChartWriter::SeriesData(const PlotSeries& s, size_t index) {
  if (ScatterLike()) {
    out_ += "<c:xVal>";
    NumRef(0, s.xs, plot_.x_format);
    out_ += "</c:xVal><c:yVal>";
    NumRef(1, s.vals, plot_.format);
    out_ += "</c:yVal>";
    if (Is("bubble")) {
      out_ += "<c:bubbleSize>";
      NumRef(2, s.sizes, "General");
      out_ += "</c:bubbleSize>" + Val("c:bubble3D", 0);
    } else {
      out_ += Val("c:smooth", 0);
    }
    return;
  }
  out_ += "<c:cat><c:strRef>";
  // Data starts in row 2, under the headings: three categories span rows 2 to 4.
  Formula(0, 2, plot_.cats.size() + 1);
  StrCache(plot_.cats);
  out_ += "</c:strRef></c:cat><c:val>";
  NumRef(index + 1, s.vals, s.format.empty() ? plot_.format : s.format);
  out_ += "</c:val>";
  if (Is("line")) out_ += Val("c:smooth", 0);
}

// Horizontal bars would list their categories from the bottom up, so the scale is reversed to put
// the first on top. ValueAxis then crosses at "max", which brings the numbers back to the bottom;
// change the two together.
void ChartWriter::CatAxis() {
  const bool horizontal = HorizontalBars();
  out_ += "<c:catAx>" + Val("c:axId", kCategoryAxisId) + "<c:scaling>" +
          Val("c:orientation", horizontal ? "maxMin" : "minMax") + "</c:scaling>" +
          Val("c:delete", 0) + Val("c:axPos", horizontal ? "l" : "b");
  if (Is("radar")) {
    out_ += Gridlines(palette_.grid);
  } else {
    AxisTitle(plot_.x_title);
  }
  // For bars, "low" keeps category names at the edge of the plot, where bars below zero cannot run
  // over them.
  out_ += "<c:numFmt formatCode=\"General\" sourceLinked=\"0\"/>" + Val("c:majorTickMark", "none") +
          Val("c:minorTickMark", "none") + Val("c:tickLblPos", Is("bar") ? "low" : "nextTo") +
          OutlineShape(9525, palette_.zero);
  TxPr(plot_.Sz(0), false, palette_.muted);
  out_ += Val("c:crossAx", kValueAxisId) + Val("c:crosses", "autoZero") + Val("c:auto", 1) +
          Val("c:lblAlgn", "ctr") + Val("c:lblOffset", 100) + Val("c:noMultiLvlLbl", 0) +
          "</c:catAx>";
}

void ChartWriter::ValueAxis(std::string_view id, std::string_view crosses_id,
                            std::string_view position, std::string_view format, bool shown,
                            std::string_view title) {
  // A hidden axis stays only to carry its title.
  const int deleted = shown || !title.empty() ? 0 : 1;
  // The axis is written even when deleted, since the chart element refers to its id. With shown
  // false, a title "Revenue" gives delete 0 and no tick labels; an empty title gives delete 1.
  out_ += "<c:valAx>" + Val("c:axId", id) + "<c:scaling>" + Val("c:orientation", "minMax") +
          "</c:scaling>" + Val("c:delete", deleted) + Val("c:axPos", position);
  if (shown && !Is("radar")) out_ += Gridlines(palette_.grid);
  AxisTitle(title);
  out_ += "<c:numFmt formatCode=\"" + Esc(format) + "\" sourceLinked=\"0\"/>" +
          Val("c:majorTickMark", "none") + Val("c:minorTickMark", "none") +
          Val("c:tickLblPos", shown ? "nextTo" : "none") + OutlineShape(9525, palette_.zero);
  TxPr(plot_.Sz(0), false, palette_.muted);
  // "between" leaves half a category of room at each end for bars and points; "midCat" lets
  // numeric x values start on the axis itself.
  out_ += Val("c:crossAx", crosses_id) + Val("c:crosses", HorizontalBars() ? "max" : "autoZero") +
          Val("c:crossBetween", ScatterLike() ? "midCat" : "between") + "</c:valAx>";
}

void ChartWriter::AxisTitle(std::string_view text) {
  if (text.empty()) return;
  out_ += RichTitle(text, plot_.Sz(0), false, palette_.muted);
}

// Formats text the application generates itself, such as tick labels, so the paragraph holds
// properties but no run.
void ChartWriter::TxPr(int size, bool bold, std::string_view colour) {
  out_ += StrCat("<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"", size, "\"",
                 bold ? " b=\"1\"" : "", ">", Solid(colour),
                 "</a:defRPr></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>");
}

void ChartWriter::StrCache(const std::vector<std::string>& texts) {
  out_ += "<c:strCache>" + Val("c:ptCount", static_cast<int>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    out_ += StrCat("<c:pt idx=\"", i, "\"><c:v>", Esc(texts[i]), "</c:v></c:pt>");
  }
  out_ += "</c:strCache>";
}

// Missing values count in c:ptCount and in the range but get no c:pt. For {1, none, 3} the range
// is rows 2 to 4, the count 3, and the points carry idx 0 and 2, which keeps later values under
// their own category.
void ChartWriter::NumRef(size_t column, const std::vector<std::optional<double>>& values,
                         std::string_view format) {
  out_ += "<c:numRef>";
  Formula(column, 2, values.size() + 1);
  out_ += "<c:numCache><c:formatCode>" + Esc(format) + "</c:formatCode>" +
          Val("c:ptCount", static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    if (!values[i]) continue;
    out_ += StrCat("<c:pt idx=\"", i, "\"><c:v>", NumText(*values[i]), "</c:v></c:pt>");
  }
  out_ += "</c:numCache></c:numRef>";
}

// Columns count from 0 and rows from 1. When Ref yields nothing the formula is left empty and the
// cache still carries the data.
void ChartWriter::Formula(size_t column, size_t first_row, size_t last_row) {
  out_ += "<c:f>" +
          Ref(column, static_cast<int>(first_row), static_cast<int>(last_row)).value_or("") +
          "</c:f>";
}

}  // namespace

std::string ChartXml(const Plot& plot, const Palette& palette) {
  return ChartWriter(plot, palette).Write();
}

}  // namespace ks::docs
