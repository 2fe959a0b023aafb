/*
 * Checks how a Plot becomes chart XML, a relationships part and an embedded workbook. A Plot comes
 * either from an answer chart through PlotOf or by hand from Bars and Ser, and then goes to
 * ChartXml, ChartWorkbook or BuildChart. Most checks look for exact XML text, so a change of
 * element or attribute order in the writer shows up here as well. The cell references in the chart
 * must match the cells the workbook fills, which is why some tests check both outputs from one
 * Plot.
 */
#include "docs/chart_part.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "docs/chart_workbook.h"
#include "docs/chart_xml.h"
#include "docs/package_reader.h"

namespace ks::docs {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Built on the first call and shared read-only after that. With no brand colours given, the tests
// see the fixed default palette.
const Palette& Plain() {
  static const Palette palette = Colours({}, "");
  return palette;
}

// A complete clustered column plot without a title; tests change single fields of it to reach the
// case they need.
Plot Bars(std::vector<std::string> cats, std::vector<PlotSeries> series) {
  return Plot{.kind = "bar",
              .dir = "col",
              .grouping = "clustered",
              .cats = std::move(cats),
              .series = std::move(series),
              .format = "#,##0",
              .gap = 60,
              .val_axis = true};
}

// An empty optional in vals is a gap in the series, not a zero.
PlotSeries Ser(std::string name, std::vector<std::optional<double>> vals) {
  return PlotSeries{.name = std::move(name), .vals = std::move(vals), .colour = "0A8F82"};
}

// The workbook is a zip, so the sheet is looked up by its entry name. A missing sheet records a
// failure, because checks that some text is absent would pass on the empty string returned.
std::string SheetOf(const std::string& xlsx) {
  for (const testing::Entry& entry : testing::Entries(xlsx)) {
    if (entry.name == "xl/worksheets/sheet1.xml") return entry.data;
  }
  ADD_FAILURE() << "no sheet";
  return "";
}

// One chart of each kind, the way answers make them.
std::vector<std::pair<std::string, answer::Chart>> SevenKinds() {
  const answer::Unit money{.kind = "money", .currency = "INR", .style = "indian"};
  // Names that could be taken for a formula, a number or markup, to exercise both the cell
  // guarding and the XML escaping.
  const std::vector<std::string> cats = {"North", "=1+1", "-12", "South & <East>"};
  // The third value is a gap. The control character in the second name is not allowed in XML 1.0,
  // even when escaped.
  const std::vector<answer::Series> series = {{"Sales", {10, 20.5, std::nullopt, 1234567}},
                                              {"Cost\x01", {5, 6, 7, 8}}};
  // The escaped bytes in the title are well-formed UTF-8, but for a character that XML 1.0
  // forbids, so checking for valid UTF-8 alone would let it through.
  answer::Chart scatter{.type = "scatter", .title = "Price \xEF\xBF\xBE vs volume", .unit = money};
  scatter.points = {{"=A1", 1.5, 2, std::nullopt}, {"", 3, -4, std::nullopt}};
  answer::Chart bubble = scatter;
  bubble.type = "bubble";
  // Only the first point gets a size, so the bubble chart also covers a point without one.
  bubble.points[0].size = 9;
  // The first of each pair is the kind PlotOf must give. Two differ from the answer's type: "bars"
  // becomes "bar" and "donut" becomes "doughnut".
  return {
      {"bar",
       {.type = "bars",
        .title = "Sales \x01 by region",
        .unit = money,
        .categories = cats,
        .series = series}},
      {"line",
       {.type = "line", .title = "Trend", .unit = money, .categories = cats, .series = series}},
      {"pie", {.type = "pie", .unit = money, .categories = cats, .series = series}},
      {"doughnut", {.type = "donut", .unit = money, .categories = cats, .series = series}},
      {"radar", {.type = "radar", .unit = money, .categories = cats, .series = series}},
      {"scatter", scatter},
      {"bubble", bubble},
  };
}

TEST(DocChartPart, EveryKindWritesWellFormedParts) {
  int number = 0;
  for (const auto& [kind, chart] : SevenKinds()) {
    std::optional<Plot> plot = PlotOf(chart, Plain());
    // Stops the test before an empty optional would be dereferenced.
    ASSERT_TRUE(plot) << kind;
    EXPECT_EQ(plot->kind, kind);
    const ChartPart part = BuildChart(*plot, ++number, kDocxChartTextSize, Plain());
    EXPECT_EQ(testing::XmlLint(part.xml), "") << kind << "\n" << part.xml;
    EXPECT_EQ(testing::XmlLint(part.rels), "") << kind;
    // Every entry inside the workbook zip is XML, so each one is linted too.
    for (const testing::Entry& entry : testing::Entries(part.xlsx)) {
      EXPECT_EQ(testing::XmlLint(entry.data), "") << kind << " " << entry.name;
    }
    // Pie and doughnut charts have no axes. The other five kinds must name the same two axis ids
    // in this order.
    if (kind != "pie" && kind != "doughnut") {
      EXPECT_THAT(part.xml, HasSubstr("<c:axId val=\"111\"/><c:axId val=\"222\"/>")) << kind;
    }
    EXPECT_THAT(part.xml, Not(HasSubstr("\x01"))) << kind;
  }
}

TEST(DocChartPart, TitleSizesEscapingAndTheDeletedTitle) {
  Plot plot = Bars({"a"}, {Ser("s", {1})});
  // Without this flag, applications may show the name of a lone series as an automatic title.
  EXPECT_THAT(ChartXml(plot, Plain()), HasSubstr("<c:autoTitleDeleted val=\"1\"/>"));
  EXPECT_THAT(ChartXml(plot, Plain()), Not(HasSubstr("<c:title>")));
  plot.title = "R&D <top>";
  const std::string docx = BuildChart(plot, 1, kDocxChartTextSize, Plain()).xml;
  // Sizes are in hundredths of a point: 1100 is 11 pt here, and 1400 below is 14 pt. They follow
  // the text size passed to BuildChart.
  EXPECT_THAT(docx, HasSubstr("<a:rPr lang=\"en-US\" sz=\"1100\" b=\"1\">"));
  EXPECT_THAT(docx, HasSubstr("<a:t>R&amp;D &lt;top&gt;</a:t>"));
  EXPECT_THAT(docx, HasSubstr("<c:autoTitleDeleted val=\"0\"/>"));
  const std::string pptx = BuildChart(plot, 1, kPptxChartTextSize, Plain()).xml;
  EXPECT_THAT(pptx, HasSubstr("<a:rPr lang=\"en-US\" sz=\"1400\" b=\"1\">"));
}

TEST(DocChartPart, ReferencesAndCachesMirrorTheWorkbook) {
  // A single category gives single-cell references, not ranges. Row 1 holds the headings and
  // column A the categories, so the first value is in B2 and the series name in B1.
  const std::string one = ChartXml(Bars({"only"}, {Ser("s", {5})}), Plain());
  EXPECT_THAT(one, HasSubstr("<c:f>Sheet1!$A$2</c:f>"));
  EXPECT_THAT(one, HasSubstr("<c:f>Sheet1!$B$2</c:f>"));
  EXPECT_THAT(one, HasSubstr("<c:f>Sheet1!$B$1</c:f>"));

  const Plot gaps = Bars({"a", "b", "c", "d"}, {Ser("s", {1, 2, std::nullopt, 4.5})});
  const std::string xml = ChartXml(gaps, Plain());
  // Four categories fill rows 2 to 5. The gap at index 2 writes no point but still counts in
  // ptCount, so 4.5 keeps index 3 and stays with category "d".
  EXPECT_THAT(xml, HasSubstr("<c:f>Sheet1!$B$2:$B$5</c:f><c:numCache><c:formatCode>#,##0"
                             "</c:formatCode><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>1</c:v>"
                             "</c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt><c:pt idx=\"3\"><c:v>4.5"
                             "</c:v></c:pt></c:numCache>"));
  const std::string sheet = SheetOf(ChartWorkbook(gaps));
  // The same gap in the workbook: index 2 is row 4, which holds its label and no B cell.
  EXPECT_THAT(sheet, HasSubstr("<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t "
                               "xml:space=\"preserve\">c</t></is></c></row>"));
  EXPECT_THAT(sheet, HasSubstr("<c r=\"B5\" s=\"2\"><v>4.5</v></c>"));
}

TEST(DocChartPart, OverlapFollowsGroupingAndSeries) {
  struct Case {
    std::string grouping;
    size_t series;
    std::string want;
  };
  // A lone clustered series has nothing to overlap, so the element is left out; two get -10, a
  // small space between bars. Stacked groupings need 100, even with one series, or the segments
  // would stand side by side.
  const Case cases[] = {
      {"clustered", 1, ""},
      {"clustered", 2, "<c:overlap val=\"-10\"/>"},
      {"stacked", 1, "<c:overlap val=\"100\"/>"},
      {"percentStacked", 2, "<c:overlap val=\"100\"/>"},
  };
  for (const Case& c : cases) {
    Plot plot = Bars({"a", "b"}, {});
    plot.grouping = c.grouping;
    for (size_t i = 0; i < c.series; ++i) plot.series.push_back(Ser("s", {1, 2}));
    const std::string xml = ChartXml(plot, Plain());
    if (c.want.empty()) {
      EXPECT_THAT(xml, Not(HasSubstr("<c:overlap"))) << c.grouping;
    } else {
      // The schema puts overlap straight after gapWidth, so the two are matched as one string.
      EXPECT_THAT(xml, HasSubstr("<c:gapWidth val=\"60\"/>" + c.want)) << c.grouping;
    }
  }
}

TEST(DocChartPart, HorizontalBarsAndHiddenValueAxes) {
  Plot plot = Bars({"a", "b"}, {Ser("s", {1, 2})});
  plot.dir = "bar";
  std::string xml = ChartXml(plot, Plain());
  // Horizontal bars would list categories from the bottom up, so the category axis is reversed to
  // put the first on top. That would also move the value axis to the top; crossing at "max" brings
  // it back to the bottom.
  EXPECT_THAT(xml, HasSubstr("<c:orientation val=\"maxMin\"/></c:scaling><c:delete val=\"0\"/>"
                             "<c:axPos val=\"l\"/>"));
  EXPECT_THAT(xml, HasSubstr("<c:axPos val=\"b\"/>"));
  EXPECT_THAT(xml, HasSubstr("<c:crosses val=\"max\"/>"));

  plot.dir = "col";
  plot.val_axis = false;
  plot.labels = true;
  xml = ChartXml(plot, Plain());
  EXPECT_THAT(xml, HasSubstr("<c:valAx><c:axId val=\"222\"/><c:scaling><c:orientation "
                             "val=\"minMax\"/></c:scaling><c:delete val=\"1\"/>"));
  // A deleted axis takes its title with it. Once there is a title, the axis is therefore kept and
  // only its tick labels are hidden.
  plot.y_title = "Amount";
  xml = ChartXml(plot, Plain());
  EXPECT_THAT(xml, HasSubstr("<c:valAx><c:axId val=\"222\"/><c:scaling><c:orientation "
                             "val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"));
  EXPECT_THAT(xml, HasSubstr("<c:tickLblPos val=\"none\"/>"));
  EXPECT_THAT(xml, HasSubstr("<a:t>Amount</a:t>"));
}

TEST(DocChartPart, WaterfallLabels) {
  // The steps add up: 100 + 20 - 50 = 70, the closing total.
  answer::Chart chart{
      .type = "waterfall",
      .steps = {
          {"Open", 100, "start"}, {"Up", 20, "up"}, {"Down", 50, "down"}, {"Close", 70, "end"}}};
  const std::string xml = ChartXml(*PlotOf(chart, Plain()), Plain());
  // Cuts the XML from the series name to the end of that series, so a match in another series
  // can't satisfy a check.
  const auto series_of = [&](std::string_view name) {
    const size_t at = xml.find(std::string("<c:v>") + std::string(name) + "</c:v>");
    EXPECT_NE(at, std::string::npos) << name;
    return xml.substr(at, xml.find("</c:ser>", at) - at);
  };
  const std::string base = series_of("Base (hidden)");
  // The base series has no fill, outline or labels, so the bars stacked on it seem to float.
  EXPECT_THAT(base, HasSubstr("<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>"));
  EXPECT_THAT(base, HasSubstr("<c:dLbls><c:delete val=\"1\"/></c:dLbls>"));
  const std::string ink =
      "<a:defRPr sz=\"900\" b=\"1\"><a:solidFill><a:srgbClr val=\"" + Plain().ink + "\"/>";
  const std::string white = "<a:defRPr sz=\"900\" b=\"1\"><a:solidFill><a:srgbClr val=\"FFFFFF\"/>";
  EXPECT_THAT(series_of("Rise"), HasSubstr(ink));
  EXPECT_THAT(series_of("Fall"), HasSubstr(ink));
  // Totals use a dark default colour, so their labels are white, while rises and falls carry the
  // palette's ink.
  EXPECT_THAT(series_of("Total"), HasSubstr(white));
  EXPECT_THAT(series_of("Rise"), HasSubstr("<c:dLblPos val=\"ctr\"/>"));
}

TEST(DocChartWorkbook, TextsAreGuardedInlineStringsNeverFormulas) {
  const Plot plot = Bars({"=1+1", "-12", "@x", "ok"}, {Ser("+Sales", {1, 2, 3, 4})});
  const std::string sheet = SheetOf(ChartWorkbook(plot));
  // Text starting with =, + or @ gets a leading apostrophe so that a spreadsheet keeps it as text.
  // "-12" is a plain number and stays as it is.
  EXPECT_THAT(sheet, HasSubstr("<t xml:space=\"preserve\">&#39;=1+1</t>"));
  EXPECT_THAT(sheet, HasSubstr("<t xml:space=\"preserve\">-12</t>"));
  EXPECT_THAT(sheet, HasSubstr("<t xml:space=\"preserve\">&#39;@x</t>"));
  EXPECT_THAT(sheet, HasSubstr("<t xml:space=\"preserve\">&#39;+Sales</t>"));
  EXPECT_THAT(sheet, Not(HasSubstr("<f>")));
  EXPECT_THAT(sheet, HasSubstr("<row r=\"1\" s=\"1\" customFormat=\"1\">"));
  // The chart's own cache is only displayed, so it shows the name without the apostrophe.
  EXPECT_THAT(ChartXml(plot, Plain()), HasSubstr("<c:v>=1+1</c:v>"));
}

TEST(DocChartWorkbook, ScatterAndBubbleColumns) {
  Plot bubble{.kind = "bubble", .cat_head = "X", .format = "#,##0", .x_format = "0.0"};
  // The second point has neither size nor name, so row 3 must have no C or D cell.
  bubble.series = {PlotSeries{
      .name = "Y", .vals = {1, 2}, .xs = {3, 4}, .sizes = {5, std::nullopt}, .names = {"a", ""}}};
  const std::string sheet = SheetOf(ChartWorkbook(bubble));
  for (const char* heading : {"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">X",
                              "B1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Y",
                              "C1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Size",
                              "D1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Name"}) {
    EXPECT_THAT(sheet, HasSubstr(heading));
  }
  EXPECT_THAT(sheet, HasSubstr("<c r=\"D2\""));
  EXPECT_THAT(sheet, Not(HasSubstr("<c r=\"D3\"")));
  EXPECT_THAT(sheet, Not(HasSubstr("<c r=\"C3\"")));
  EXPECT_THAT(sheet, Not(HasSubstr("width=\"28\"")));

  Plot scatter = bubble;
  scatter.kind = "scatter";
  // Without sizes there is no Size column, and Name moves from D to C.
  scatter.series[0].sizes.clear();
  const std::string scatter_sheet = SheetOf(ChartWorkbook(scatter));
  EXPECT_THAT(scatter_sheet, HasSubstr("C1\" s=\"1\" t=\"inlineStr\"><is><t "
                                       "xml:space=\"preserve\">Name"));
  EXPECT_THAT(scatter_sheet, Not(HasSubstr("D1")));
}

TEST(DocChartPart, AddNamesThePartsByNumberAndFolder) {
  Plot plot = Bars({"a"}, {Ser("s", {1})});
  const ChartPart part = BuildChart(plot, 3, kPptxChartTextSize, Plain());
  // BuildChart stores the text size in the caller's plot, which is why the plot is passed as a
  // non-const object.
  EXPECT_EQ(plot.text_sz, kPptxChartTextSize);
  // The target is relative to the charts folder, so it resolves to ppt/embeddings. BuildChart and
  // Add must get the same number, or the link names a workbook that isn't in the package.
  EXPECT_THAT(part.rels, HasSubstr("Target=\"../embeddings/Microsoft_Excel_Worksheet3.xlsx\""));
  EXPECT_THAT(part.rels, HasSubstr("relationships/package\""));
  Package pkg;
  part.Add(pkg, 3, "ppt");
  ASSERT_EQ(pkg.parts().size(), 3u);
  EXPECT_EQ(pkg.parts()[0].name, "ppt/charts/chart3.xml");
  EXPECT_EQ(pkg.parts()[0].ctype,
            "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
  EXPECT_EQ(pkg.parts()[1].name, "ppt/charts/_rels/chart3.xml.rels");
  EXPECT_EQ(pkg.parts()[1].ctype, "");
  EXPECT_EQ(pkg.parts()[2].name, "ppt/embeddings/Microsoft_Excel_Worksheet3.xlsx");
  EXPECT_EQ(pkg.parts()[2].data, part.xlsx);
}

}  // namespace
}  // namespace ks::docs
