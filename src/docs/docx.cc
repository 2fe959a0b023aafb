// The Word writer's body: a report walks the Doc once, in order, appending paragraphs, tables
// and drawings to the main part and numbering the relationships and drawings it makes.
#include "docs/docx.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "base/strings.h"
#include "docs/chart_part.h"
#include "docs/numbers.h"
#include "docs/package.h"
#include "docs/plot.h"
#include "docs/theme.h"
#include "docs/xml_text.h"
#include "packs/region.h"

namespace ks::docs {

namespace {

using ks::StrAppend;
using ks::StrCat;

constexpr std::string_view kRelSettings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
constexpr std::string_view kRelNumbering =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
constexpr std::string_view kRelFooter =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
constexpr std::string_view kRelImage =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr std::string_view kWordMl =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// In twentieths of a point, like Paper: about 2 cm. A4 leaves 11906 - 2 * 1134 = 9638 for text.
constexpr int kMargin = 1134;
constexpr size_t kMaxTableColumns = 8;
constexpr size_t kMaxTableRows = 50;

// One cell of a written table.
struct Cell {
  std::string text;
  bool bold = false;
  bool right = false;
  // Empty leaves the colour to the table's text style.
  std::string colour;
};

// Size is in points, but w:sz counts half points, so 10.5 becomes 21. A size of 0 or an empty
// colour is left to the style, and with nothing set the result is empty rather than an empty
// w:rPr. The properties are appended in schema order.
std::string Rpr(bool bold, std::string_view colour, double size) {
  std::string props;
  if (bold) props += "<w:b/>";
  if (!colour.empty()) StrAppend(&props, "<w:color w:val=\"", colour, "\"/>");
  if (size > 0) {
    const int half_points = static_cast<int>(size * 2);
    StrAppend(&props, "<w:sz w:val=\"", half_points, "\"/><w:szCs w:val=\"", half_points, "\"/>");
  }
  return props.empty() ? props : StrCat("<w:rPr>", props, "</w:rPr>");
}

// Without xml:space="preserve" Word drops leading and trailing spaces. The text is escaped here;
// rpr must be finished XML.
std::string TextRun(std::string_view text, std::string_view rpr = {}) {
  return StrCat("<w:r>", rpr, "<w:t xml:space=\"preserve\">", Esc(text), "</w:t></w:r>");
}

// The height of a chart on the page: horizontal bars grow with their categories.
double ChartHeight(const Plot& plot) {
  // Inches. Other charts have a fixed height, as more categories do not make them taller.
  if (plot.kind != "bar" || plot.dir != "bar") return 3.4;
  // Integer division: one to three series count as 1, four as 2. Ten categories with two series
  // give 1 + 3.2 = 4.2 inches, with four series 7.4; the clamp keeps the result between 3 and 8.
  const double pairs = std::max<size_t>(plot.series.size() / 2, 1);
  return std::clamp(1 + 0.32 * static_cast<double>(plot.cats.size()) * pairs, 3.0, 8.0);
}

// Decides right alignment for a column's heading, cells and total alike. A unit is enough,
// whatever the role.
bool NumericColumn(const answer::TableColumn& column) {
  static constexpr std::string_view kRoles[] = {"measure", "previous", "change", "share_pct",
                                                "change_pct"};
  return column.unit.has_value() || std::ranges::find(kRoles, column.role) != std::end(kRoles);
}

// Ready-made text wins over the number; a tile with neither shows a dash.
std::string FigureValue(const answer::Tile& tile) {
  if (!tile.text.empty()) return tile.text;
  if (tile.value) return tile.unit.Short(*tile.value, packs::ActiveFacts());
  return "\u2014";
}

class Report {
 public:
  Report(const Doc& doc, Palette palette, int text_width)
      : doc_(doc), pal_(std::move(palette)), text_w_(text_width) {
    // The order is fixed: these calls produce rId1 to rId5, and Package writes the footer's rId5
    // literally. Add new fixed parts after them.
    Rel(kRelStyles, "styles.xml");
    Rel(kRelSettings, "settings.xml");
    Rel(kRelNumbering, "numbering.xml");
    Rel(kRelTheme, "theme/theme1.xml");
    Rel(kRelFooter, "footer1.xml");
  }

  void Cover();
  void Pages();
  void HowMadePart();
  std::string Package(const Paper& paper) const;

 private:
  // Ids come from the list's length, so entries may be appended but never removed, or an id would
  // repeat. Targets are relative to the word folder.
  std::string Rel(std::string_view type, std::string target) {
    std::string id = StrCat("rId", rels_.size() + 1);
    rels_.push_back({.id = id, .typ = std::string(type), .target = std::move(target)});
    return id;
  }
  void Para(std::string_view style, std::string_view extra, std::string_view runs);
  std::string Drawing(std::string_view name, std::string_view graphic, double w, double h);
  std::string ChartRun(int n, double w, double h);
  std::string Picture(std::string target, double w, double h);
  void Table(const std::vector<Cell>& header, const std::vector<std::vector<Cell>>& rows,
             const std::vector<double>& weights, const std::vector<Cell>* footer);
  void Row(const std::vector<Cell>& cells, const std::vector<int>& widths, bool header);
  void Figures(const std::vector<Figure>& figures);
  void AnswerTable(const answer::AnswerTable& table);
  void Logo();
  void FindingPart(const Finding& finding);
  void ChartPart(const answer::Chart& chart);

  // A reference: the Doc must outlive the report.
  const Doc& doc_;
  Palette pal_;
  // Width between the margins, in twentieths of a point.
  int text_w_;
  // The body's XML so far. Package adds the section properties and the document element around it.
  std::string b_;
  // The docs:: prefix is needed here and below because member functions of the same names hide the
  // types inside this class.
  std::vector<docs::Rel> rels_;
  std::vector<docs::ChartPart> charts_;
  // Number of drawings made; gives each one a distinct wp:docPr id.
  int draw_n_ = 0;
};

void Report::Para(std::string_view style, std::string_view extra, std::string_view runs) {
  b_ += "<w:p>";
  if (!style.empty() || !extra.empty()) {
    b_ += "<w:pPr>";
    // The style must be the first child of w:pPr, so extra, ready-made property elements, follows
    // it.
    if (!style.empty()) StrAppend(&b_, "<w:pStyle w:val=\"", style, "\"/>");
    StrAppend(&b_, extra, "</w:pPr>");
  }
  StrAppend(&b_, runs, "</w:p>");
}

// Returns a run, not a paragraph, so the caller has to wrap it with Para. Sizes are in inches.
std::string Report::Drawing(std::string_view name, std::string_view graphic, double w, double h) {
  ++draw_n_;
  return StrCat(
      "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
      "<wp:extent cx=\"",
      Emu(w), "\" cy=\"", Emu(h),
      "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"", draw_n_,
      "\" name=\"", Esc(name), "\"/><wp:cNvGraphicFramePr/><a:graphic>", graphic,
      "</a:graphic></wp:inline></w:drawing></w:r>");
}

// n must be the chart's position in charts_ plus one, since Package names the parts by that count.
std::string Report::ChartRun(int n, double w, double h) {
  const std::string id = Rel(kRelChart, absl::StrFormat("charts/chart%d.xml", n));
  return Drawing(absl::StrFormat("Chart %d", n),
                 StrCat("<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
                        "chart\"><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/"
                        "2006/chart\" r:id=\"",
                        id, "\"/></a:graphicData>"),
                 w, h);
}

std::string Report::Picture(std::string target, double w, double h) {
  const std::string id = Rel(kRelImage, std::move(target));
  const std::string ext = StrCat("<a:ext cx=\"", Emu(w), "\" cy=\"", Emu(h), "\"/>");
  // The picture's own id is computed before Drawing raises the counter: a logo drawn first gets
  // picture id 1000 and drawing id 1. The same size goes into both the picture and the frame
  // around it.
  return Drawing(
      "Logo",
      StrCat("<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
             "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"",
             draw_n_ + 1000,
             "\" name=\"Logo\"/><pic:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></pic:cNvPicPr>"
             "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"",
             id,
             "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
             "<a:off x=\"0\" y=\"0\"/>",
             ext,
             "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
             "</a:graphicData>"),
      w, h);
}

void Report::Row(const std::vector<Cell>& cells, const std::vector<int>& widths, bool header) {
  b_ += "<w:tr>";
  // Makes Word repeat this row at the top of each page the table runs onto.
  if (header) b_ += "<w:trPr><w:tblHeader/></w:trPr>";
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& cell = cells[i];
    // A row with more cells than widths reuses the last width. At least one width is required,
    // because size() - 1 would wrap round on an empty list; both callers of Table ensure it.
    const int width = widths[std::min(i, widths.size() - 1)];
    // A table cell must contain a paragraph, so one is written even for empty text.
    StrAppend(&b_, "<w:tc><w:tcPr><w:tcW w:w=\"", width, "\" w:type=\"dxa\"/></w:tcPr>",
              "<w:p><w:pPr><w:pStyle w:val=\"TableText\"/>",
              cell.right ? "<w:jc w:val=\"right\"/>" : "", "</w:pPr>",
              TextRun(cell.text, Rpr(cell.bold, cell.colour, 0)), "</w:p></w:tc>");
  }
  b_ += "</w:tr>";
}

void Report::Table(const std::vector<Cell>& header, const std::vector<std::vector<Cell>>& rows,
                   const std::vector<double>& weights, const std::vector<Cell>* footer) {
  const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  std::vector<int> widths;
  // Weights are shares of their sum. On A4, 2.2, 1.3 and 1.3 give 4417, 2610 and 2610 of 9638;
  // truncation loses less than one unit a column.
  for (const double weight : weights) widths.push_back(static_cast<int>(text_w_ * weight / sum));
  b_ +=
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"BriefTable\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/>"
      "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"0\" "
      "w:lastColumn=\"0\" w:noHBand=\"1\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
  for (const int width : widths) StrAppend(&b_, "<w:gridCol w:w=\"", width, "\"/>");
  b_ += "</w:tblGrid>";
  Row(header, widths, true);
  for (const std::vector<Cell>& row : rows) Row(row, widths, false);
  if (footer != nullptr) Row(*footer, widths, false);
  b_ += "</w:tbl>";
  // Word joins tables that touch, so an empty paragraph keeps this one apart from whatever
  // follows.
  Para("", "", "");
}

// Serves both the cover figures and the tiles of a finding, so the two look alike.
void Report::Figures(const std::vector<Figure>& figures) {
  std::vector<std::vector<Cell>> rows;
  for (const Figure& figure : figures) {
    rows.push_back({{.text = figure.label},
                    {.text = figure.value, .bold = true, .right = true},
                    {.text = figure.delta, .right = true, .colour = pal_.ToneColour(figure.tone)}});
  }
  Table({{.text = "Figure", .bold = true},
         {.text = "Value", .bold = true, .right = true},
         {.text = "Change", .bold = true, .right = true}},
        rows, {2.2, 1.3, 1.3}, nullptr);
}

void Report::AnswerTable(const answer::AnswerTable& table) {
  // Also guarantees the later code a first column: a width for Row and a first cell for the total.
  if (table.columns.empty()) return;
  const size_t n_cols = std::min(table.columns.size(), kMaxTableColumns);
  const size_t n_rows = std::min(table.rows.size(), kMaxTableRows);
  std::vector<Cell> header;
  std::vector<double> weights;
  for (size_t c = 0; c < n_cols; ++c) {
    const answer::TableColumn& column = table.columns[c];
    header.push_back({.text = column.label.empty() ? column.name : column.label,
                      .bold = true,
                      .right = NumericColumn(column)});
    // Text columns get twice the width of numeric ones: a key and two measures weigh 2, 1 and 1,
    // so the key takes half the table.
    const bool wide = column.role == "key" || (column.role == "column" && !column.unit);
    weights.push_back(wide ? 2 : 1);
  }
  auto cells_of = [&](const std::vector<nlohmann::json>& values, bool bold) {
    std::vector<Cell> cells;
    for (size_t c = 0; c < n_cols; ++c) {
      std::string text;
      // A row shorter than the heading is filled up with blank cells, and values beyond the last
      // written column are ignored.
      if (c < values.size()) text = CellText(CellValueOf(values[c]), true, table.columns[c]);
      cells.push_back(
          {.text = std::move(text), .bold = bold, .right = NumericColumn(table.columns[c])});
    }
    return cells;
  };
  std::vector<std::vector<Cell>> rows;
  for (size_t r = 0; r < n_rows; ++r) rows.push_back(cells_of(table.rows[r], false));
  std::vector<Cell> footer;
  if (!table.totals.empty()) {
    footer = cells_of(table.totals, true);
    // Labels the totals row only where the first cell is free, so a total in that column is not
    // overwritten.
    if (footer[0].text.empty()) footer[0].text = "Total";
  }
  Table(header, rows, weights, table.totals.empty() ? nullptr : &footer);
  // A cut table says so, giving the full row count.
  if (n_rows < table.rows.size()) {
    Para("Caption", "",
         TextRun(absl::StrFormat("The first %d of %d rows are shown.", n_rows, table.rows.size())));
  }
}

void Report::Logo() {
  const std::optional<PixelSize> size = PngSize(doc_.logo);
  // Bytes that are not a usable PNG are skipped without an error. Package repeats this test, so
  // the relationship and the image part are written together or not at all.
  if (!size) return;
  double h = 0.6;
  double w = 0.6 * size->w / size->h;
  if (w > 3) {
    // Uses the old width, so it must come before w is reset. A 1200 by 200 logo starts at 3.6 by
    // 0.6 inches and ends at 3 by 0.5, keeping its proportions.
    h = 0.6 * 3 / w;
    w = 3;
  }
  Para("", "", Picture("media/image1.png", w, h));
}

void Report::Cover() {
  Logo();
  Para("Title", "", TextRun(doc_.title));
  if (!doc_.subtitle.empty()) Para("Subtitle", "", TextRun(doc_.subtitle));
  Para("Byline", "", TextRun(Byline(doc_)));
  if (!doc_.cover.empty()) Figures(doc_.cover);
}

void Report::ChartPart(const answer::Chart& chart) {
  // Tiles become a figure table, not a drawing, and take no chart number.
  if (chart.type == "tiles" && !chart.tiles.empty()) {
    std::vector<Figure> figures;
    for (const answer::Tile& tile : chart.tiles) {
      figures.push_back({.label = tile.label,
                         .value = FigureValue(tile),
                         .delta = tile.delta,
                         .tone = tile.tone});
    }
    Figures(figures);
    return;
  }
  if (chart.type == "table") return;
  std::optional<Plot> plot = PlotOf(chart, pal_);
  // Nothing has been numbered or registered yet, so a chart that cannot be plotted leaves no
  // trace.
  if (!plot) return;
  const int n = static_cast<int>(charts_.size()) + 1;
  // Store the part before the next chart is numbered, as n comes from the size of charts_. The
  // width is converted to inches: 9638 / 1440 is about 6.7.
  charts_.push_back(BuildChart(*plot, n, kDocxChartTextSize, pal_));
  Para("Chart", "", ChartRun(n, text_w_ / 1440.0, ChartHeight(*plot)));
  if (!plot->note.empty()) Para("Caption", "", TextRun(plot->note));
}

void Report::FindingPart(const Finding& finding) {
  if (!finding.title.empty()) Para("Heading2", "", TextRun(finding.title));
  const answer::Chart* chart = finding.chart ? &*finding.chart : nullptr;
  // True when a table, chart or tiles may follow the text. Each paragraph is then kept with the
  // next, so the last one stays on the page where the exhibit begins.
  const bool keep =
      finding.table.has_value() || Drawable(chart) || (chart != nullptr && !chart->tiles.empty());
  for (const std::string& line : Paras(finding.text)) {
    Para("", keep ? "<w:keepNext/>" : "", TextRun(line));
  }
  if (chart != nullptr) ChartPart(*chart);
  if (finding.table) AnswerTable(*finding.table);
}

void Report::Pages() {
  for (const Page& page : doc_.pages) {
    Para("Heading1", "", TextRun(page.title));
    for (const Finding& finding : page.findings) FindingPart(finding);
  }
}

void Report::HowMadePart() {
  // The break is a property of the heading, so no empty paragraph is needed to start the page.
  Para("Heading1", "<w:pageBreakBefore/>", TextRun("How this was made"));
  for (const std::string& line : HowMade(doc_)) Para("ListBullet", "", TextRun(line));
}

// Call once the body is complete: it only reads what the walk collected, and anything added later
// would be missing from the package.
std::string Report::Package(const Paper& paper) const {
  docs::Package pkg;
  pkg.Add("_rels/.rels", "", PackageRels("word/document.xml"));
  AddDocProps(pkg, PropsOf(doc_));
  // The section properties must be the last child of w:body; they set the paper, margins and
  // footer for the whole report.
  const std::string body =
      StrCat(b_, "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId5\"/><w:pgSz w:w=\"",
             paper.w, "\" w:h=\"", paper.h, "\"/><w:pgMar w:top=\"", kMargin, "\" w:right=\"",
             kMargin, "\" w:bottom=\"", kMargin, "\" w:left=\"", kMargin,
             "\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr>");
  pkg.Add("word/document.xml", StrCat(kWordMl, "document.main+xml"),
          StrCat(kXmlHead,
                 "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                 "main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
                 "wordprocessingDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
                 "2006/main\" xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/"
                 "picture\"><w:body>",
                 body, "</w:body></w:document>"));
  pkg.Add("word/_rels/document.xml.rels", "", RelsXml(rels_));
  pkg.Add("word/styles.xml", StrCat(kWordMl, "styles+xml"), StylesXml(text_w_, pal_));
  pkg.Add("word/settings.xml", StrCat(kWordMl, "settings+xml"), DocxSettingsXml());
  pkg.Add("word/numbering.xml", StrCat(kWordMl, "numbering+xml"), DocxNumberingXml());
  pkg.Add("word/theme/theme1.xml", std::string(kThemeContentType), ThemeXml(pal_));
  pkg.Add("word/footer1.xml", StrCat(kWordMl, "footer+xml"), DocxFooterXml(doc_));
  for (size_t i = 0; i < charts_.size(); ++i) {
    // Numbers the charts as ChartPart did, so each part matches the target its relationship
    // already names.
    charts_[i].Add(pkg, static_cast<int>(i) + 1, "word");
  }
  if (PngSize(doc_.logo)) pkg.Add("word/media/image1.png", "", doc_.logo);
  return pkg.Bytes();
}

uint32_t BigEndian(std::string_view bytes) {
  uint32_t value = 0;
  // The cast stops bytes of 0x80 and above from being sign-extended and spoiling the higher bits.
  // 00 00 04 B0 gives 1200. Four bytes fill the result.
  for (const char c : bytes) value = (value << 8) | static_cast<unsigned char>(c);
  return value;
}

}  // namespace

// 914400 units make an inch, so 0.6 inches is 548640.
int64_t Emu(double inches) { return std::llround(inches * 914400); }

std::optional<PixelSize> PngSize(std::string_view bytes) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  // The 24 bytes are the signature (8), the chunk's length and type (4 each), and the width and
  // height (4 each). Only this header is examined; the image data is not decoded.
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") {
    return std::nullopt;
  }
  const uint32_t w = BigEndian(bytes.substr(16, 4));
  const uint32_t h = BigEndian(bytes.substr(20, 4));
  // A PNG's sides are at most 2^31 - 1; anything larger is not a PNG we place.
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
  // Both values fit an int thanks to the limit above, and neither is zero, so Logo can divide by
  // the height.
  return PixelSize{.w = static_cast<int>(w), .h = static_cast<int>(h)};
}

std::string DOCX(const Doc& input) {
  // One clock reading serves the byline, the closing lines and the properties. The report refers
  // to this local copy, which lives until the bytes are returned.
  const Doc doc = Defaults(input, absl::Now());
  const Paper paper = PaperOf(absl::AsciiStrToUpper(absl::StripAsciiWhitespace(doc.page_size)));
  Report report(doc, ColoursOf(doc), paper.w - 2 * kMargin);
  // The call order is the reading order, and it also sets the chart and drawing numbers.
  report.Cover();
  report.Pages();
  report.HowMadePart();
  return report.Package(paper);
}

}  // namespace ks::docs
