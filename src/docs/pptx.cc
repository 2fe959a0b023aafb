// The PowerPoint writer's slides: the cover, a slide per finding and the closing slide, each
// laid out in inches on a 13.333 x 7.5 in slide and written as DrawingML shapes.
#include "docs/pptx.h"

#include <absl/strings/str_format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/strings.h"
#include "base/text.h"
#include "docs/docx.h"
#include "docs/numbers.h"
#include "docs/plot.h"
#include "docs/xml_text.h"
#include "packs/region.h"

namespace ks::docs {

namespace {

using ks::StrAppend;
using ks::StrCat;

// Slide geometry in inches. kLeft + kContentW is 12.733, which leaves the same 0.6 margin on the
// right, and kTop + kVisualH is 6.9, just above the footer at 7.05. Several boxes below use
// literals worked out from these sums, so change them together.
constexpr double kSlideW = 13.333;
constexpr double kLeft = 0.6;
constexpr double kContentW = 12.133;
constexpr double kRowH = 0.32;
constexpr double kTop = 1.95;
constexpr double kVisualH = 4.95;
constexpr int kReportRows = 50;

// One paragraph of a text box or table cell, with a single style throughout. Sizes and spacing are
// in points, colour goes into the XML as it stands, and an empty align leaves the attribute out.
struct Run {
  std::string text;
  double sz = 12;
  bool bold = false;
  std::string colour;
  std::string align;
  double after = 0;
  bool list_item = false;
};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// The tag varies because DrawingML shapes and pictures hold an a:xfrm, while a graphic frame needs
// the same content under p:xfrm.
std::string Xfrm(const Box& box, std::string_view tag = "a:xfrm") {
  return StrCat("<", tag, "><a:off x=\"", Emu(box.x), "\" y=\"", Emu(box.y), "\"/><a:ext cx=\"",
                Emu(box.w), "\" cy=\"", Emu(box.h), "\"/></", tag, ">");
}

// DrawingML gives text sizes and point spacing in hundredths of a point, so 10.5 becomes 1050.
// Fractions beyond that are cut off.
int Hundredths(double points) { return static_cast<int>(points * 100); }

std::string ParaXml(const Run& run) {
  std::string ppr = "<a:pPr";
  if (!run.align.empty()) StrAppend(&ppr, " algn=\"", run.align, "\"");
  // A hanging indent of 0.25 in (228600 EMU): the margin moves the text right and the negative
  // indent pulls the bullet back to the edge.
  if (run.list_item) ppr += " marL=\"228600\" indent=\"-228600\"";
  ppr += ">";
  // The schema fixes the order of children in a:pPr: spacing first, then the bullet font, then the
  // bullet itself. PowerPoint may refuse a file that breaks it.
  if (run.after > 0) {
    StrAppend(&ppr, "<a:spcAft><a:spcPts val=\"", Hundredths(run.after), "\"/></a:spcAft>");
  }
  ppr +=
      run.list_item ? "<a:buFont typeface=\"Arial\"/><a:buChar char=\"\u2022\"/>" : "<a:buNone/>";
  ppr += "</a:pPr>";
  const std::string props = StrCat(" lang=\"en-IN\" sz=\"", Hundredths(run.sz), "\"",
                                   run.bold ? " b=\"1\"" : "", " dirty=\"0\"");
  const std::string text = Clean(run.text);
  // Tested after Clean, so text that cleaning empties also ends here. The paragraph is still
  // written, and endParaRPr makes the blank line keep its font size.
  if (text.empty()) return StrCat("<a:p>", ppr, "<a:endParaRPr", props, "/></a:p>");
  return StrCat("<a:p>", ppr, "<a:r><a:rPr", props, "><a:solidFill><a:srgbClr val=\"", run.colour,
                "\"/></a:solidFill></a:rPr><a:t>", Esc(text), "</a:t></a:r></a:p>");
}

struct TextBoxStyle {
  std::string_view anchor = "t";
  std::string fill;
  std::string_view geometry;
  double inset = 0;
  bool autofit = true;
};

// Appends one text shape to the slide body, with one paragraph per run. Shapes are drawn in the
// order they are appended, so a later box covers an earlier one where they overlap.
void TextBox(Slide& slide, std::string_view name, const TextBoxStyle& style, const Box& box,
             std::vector<Run> runs) {
  // A text body must hold at least one paragraph, so an empty list gets a blank one.
  if (runs.empty()) runs.push_back({});
  const int64_t inset = Emu(style.inset);
  StrAppend(&slide.b, "<p:sp><p:nvSpPr><p:cNvPr id=\"", slide.Id(), "\" name=\"", Esc(name),
            "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>", Xfrm(box),
            "<a:prstGeom prst=\"", style.geometry.empty() ? "rect" : style.geometry,
            "\"><a:avLst/></a:prstGeom>",
            style.fill.empty()
                ? std::string("<a:noFill/>")
                : StrCat("<a:solidFill><a:srgbClr val=\"", style.fill, "\"/></a:solidFill>"),
            "<a:ln><a:noFill/></a:ln></p:spPr><p:txBody><a:bodyPr wrap=\"square\" lIns=\"", inset,
            "\" tIns=\"", inset, "\" rIns=\"", inset, "\" bIns=\"", inset, "\" anchor=\"",
            style.anchor, "\" rtlCol=\"0\">", style.autofit ? "<a:normAutofit/>" : "<a:noAutofit/>",
            "</a:bodyPr><a:lstStyle/>");
  for (const Run& run : runs) slide.b += ParaXml(run);
  slide.b += "</p:txBody></p:sp>";
}

void Rect(Slide& slide, std::string_view name, std::string_view fill, const Box& box) {
  StrAppend(&slide.b, "<p:sp><p:nvSpPr><p:cNvPr id=\"", slide.Id(), "\" name=\"", Esc(name),
            "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>", Xfrm(box),
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"", fill,
            "\"/></a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>");
}

// Two different ids are in play: the relationship id in r:embed points to the image, while
// slide.Id() numbers the shape on the slide.
void Picture(Slide& slide, std::string_view name, std::string target, const Box& box) {
  const std::string id =
      slide.Rel("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                std::move(target));
  StrAppend(&slide.b, "<p:pic><p:nvPicPr><p:cNvPr id=\"", slide.Id(), "\" name=\"", Esc(name),
            "\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>"
            "<p:blipFill><a:blip r:embed=\"",
            id, "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>", Xfrm(box),
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>");
}

// Links to chart part n by its file name, so n must be the number that was given to BuildChart for
// the same chart.
void ChartFrame(Slide& slide, int n, const Box& box) {
  const std::string id = slide.Rel(kRelChart, absl::StrFormat("../charts/chart%d.xml", n));
  StrAppend(&slide.b, "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"", slide.Id(),
            "\" name=\"Chart ", n, "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>",
            Xfrm(box, "p:xfrm"),
            "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
            "chart\"><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
            "r:id=\"",
            id, "\"/></a:graphicData></a:graphic></p:graphicFrame>");
}

// Decides alignment in Table: a column with a unit or one of these roles is set to the right,
// others to the left.
bool NumericColumn(const answer::TableColumn& column) {
  static constexpr std::string_view kRoles[] = {"change", "measure", "previous", "share_pct",
                                                "change_pct"};
  return column.unit.has_value() || std::ranges::find(kRoles, column.role) != std::end(kRoles);
}

std::string TableCell(const Run& run, const Palette& pal, std::string_view fill) {
  const std::string none = "<a:noFill/>";
  std::string lines;
  // Left, right and top borders are switched off explicitly, leaving a 0.75 pt line (9525 EMU)
  // under the cell. In a:tcPr the borders must come before the fill, so lines is written first.
  for (const char* side : {"a:lnL", "a:lnR", "a:lnT"}) {
    StrAppend(&lines, "<", side, " w=\"0\">", none, "</", side, ">");
  }
  StrAppend(&lines, "<a:lnB w=\"9525\"><a:solidFill><a:srgbClr val=\"", pal.zero,
            "\"/></a:solidFill></a:lnB>");
  return StrCat(
      "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>", ParaXml(run),
      "</a:txBody><a:tcPr marL=\"68580\" marR=\"68580\" marT=\"34290\" "
      "marB=\"34290\" anchor=\"ctr\">",
      lines,
      fill.empty() ? none : StrCat("<a:solidFill><a:srgbClr val=\"", fill, "\"/></a:solidFill>"),
      "</a:tcPr></a:tc>");
}

// The table frame; returns its height in inches.
double Table(Slide& slide, const answer::AnswerTable& table, const Box& box, const Palette& pal) {
  const size_t n_cols = std::min<size_t>(table.columns.size(), 6);
  if (n_cols == 0) return 0;
  const bool totals = !table.totals.empty();
  // The header and the totals row each take one line from the rows that fit. A box 4.1 in high
  // holds 12 lines: 11 data rows, or 10 with totals. The clamp allows 12 data rows at most and
  // keeps room for one even in a very low box.
  const int n = static_cast<int>(box.h / kRowH);
  const int fit = std::clamp(totals ? n - 2 : n - 1, 1, 12);
  const size_t shown = std::min<size_t>(fit, table.rows.size());
  std::vector<double> weights;
  for (size_t c = 0; c < n_cols; ++c) {
    const answer::TableColumn& column = table.columns[c];
    // Key columns and unitless plain columns get twice the width of the rest. One key and two
    // measures weigh 2, 1 and 1, so the key takes half the table.
    weights.push_back(column.role == "key" || (column.role == "column" && !column.unit) ? 2 : 1);
  }
  const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  const double height = static_cast<double>(shown + 1 + (totals ? 1 : 0)) * kRowH;
  StrAppend(&slide.b, "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"", slide.Id(),
            "\" name=\"Table\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/>"
            "</p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>",
            Xfrm({box.x, box.y, box.w, height}, "p:xfrm"),
            "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
            "table\"><a:tbl><a:tblPr firstRow=\"1\" bandRow=\"0\"/><a:tblGrid>");
  for (const double weight : weights) {
    StrAppend(&slide.b, "<a:gridCol w=\"", Emu(box.w * weight / sum), "\"/>");
  }
  slide.b += "</a:tblGrid>";
  // Reads texts[c] for each drawn column without a bounds check, so callers must pass at least
  // n_cols strings.
  auto row = [&](const std::vector<std::string>& texts, bool bold, std::string_view fill) {
    // This is kRowH in EMU (0.32 x 914400 = 292608). The frame height above is computed from
    // kRowH, so the two must change together.
    slide.b += "<a:tr h=\"292608\">";
    for (size_t c = 0; c < n_cols; ++c) {
      const Run run{.text = texts[c],
                    .sz = 10.5,
                    .bold = bold,
                    .colour = pal.ink,
                    .align = NumericColumn(table.columns[c]) ? "r" : "l"};
      slide.b += TableCell(run, pal, fill);
    }
    slide.b += "</a:tr>";
  };
  // Pads a row that has fewer values than columns with empty strings, which is what row() relies
  // on.
  auto texts_of = [&](const std::vector<nlohmann::json>& values) {
    std::vector<std::string> texts;
    for (size_t c = 0; c < n_cols; ++c) {
      texts.push_back(c < values.size() ? CellText(CellValueOf(values[c]), false, table.columns[c])
                                        : "");
    }
    return texts;
  };
  std::vector<std::string> header;
  for (size_t c = 0; c < n_cols; ++c) {
    header.push_back(table.columns[c].label.empty() ? table.columns[c].name
                                                    : table.columns[c].label);
  }
  row(header, true, pal.light);
  for (size_t r = 0; r < shown; ++r) row(texts_of(table.rows[r]), false, "");
  if (totals) {
    std::vector<std::string> texts = texts_of(table.totals);
    // The label fills the first cell only if the totals leave it empty. texts[0] exists because a
    // table without columns returned early.
    if (texts[0].empty()) texts[0] = "Total";
    row(texts, true, "");
  }
  slide.b += "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
  // The cut is reported in the speaker notes, not on the slide. kReportRows only supplies the
  // figure quoted there and limits nothing here.
  if (shown < table.rows.size()) {
    slide.notes.push_back(
        absl::StrFormat("The table shows the first %d of %d rows; the report has up to %d.", shown,
                        table.rows.size(), kReportRows));
  }
  return height;
}

void FigureBox(Slide& slide, const Figure& figure, const Box& box, const Palette& pal) {
  std::vector<Run> runs = {
      {.text = figure.label, .sz = 12, .colour = pal.muted, .after = 4},
      {.text = figure.value, .sz = 26, .bold = true, .colour = pal.ink, .after = 2}};
  if (!figure.delta.empty()) {
    runs.push_back(
        {.text = figure.delta, .sz = 12, .bold = true, .colour = pal.ToneColour(figure.tone)});
  }
  TextBox(slide, StrCat("Figure: ", figure.label),
          {.anchor = "ctr", .fill = pal.light, .geometry = "roundRect", .inset = 0.18}, box,
          std::move(runs));
}

// Ready-made text wins over the number; a tile with neither shows a dash.
std::string TileValueText(const answer::Tile& tile) {
  if (!tile.text.empty()) return tile.text;
  if (tile.value) return tile.unit.Short(*tile.value, packs::ActiveFacts());
  return "\u2014";
}

bool Blank(std::string_view text) { return TrimSpace(text).empty(); }

}  // namespace

namespace {

// Builds the deck one slide at a time. Each public slide method fills a local Slide and moves it
// into slides_ at the end, and Bytes packages what has gathered in slides_ and charts_. The Doc is
// held by reference and must outlive the Deck. Cover also sets logo_placed_, so it has to run
// before Bytes.
class Deck {
 public:
  explicit Deck(const Doc& doc) : doc_(doc), pal_(ColoursOf(doc)), how_made_(HowMade(doc)) {}

  void Cover();
  void FindingSlide(const Page& page, const Finding& finding);
  void HowMadeSlide();
  std::string Bytes() const { return PptxPackage(doc_, slides_, charts_, logo_placed_, pal_); }

 private:
  void Chrome(Slide& slide) const;
  void HowMadeNotes(Slide& slide) const;
  void FigureGrid(Slide& slide, const std::vector<answer::Tile>& tiles, double d) const;
  Box LogoBox() const;

  const Doc& doc_;
  Palette pal_;
  std::vector<std::string> how_made_;
  std::vector<Slide> slides_;
  std::vector<ChartPart> charts_;
  bool logo_placed_ = false;
};

constexpr TextBoxStyle kPlain = {};
constexpr TextBoxStyle kFixed = {.autofit = false};

// Must run before the slide is moved into slides_, since the page number is taken from the list's
// size. It dereferences doc_.generated, so the date has to be set by then.
void Deck::Chrome(Slide& slide) const {
  Rect(slide, "Band", pal_.accent, {0, 0, kSlideW, 0.09});
  TextBox(slide, "Footer", {.anchor = "ctr", .autofit = false}, {kLeft, 7.05, 9, 0.3},
          {{.text = StrCat(doc_.title, " \u00b7 ", DateText(*doc_.generated)),
            .sz = 9,
            .colour = pal_.muted}});
  // The slide being built is not in the list yet, hence the + 1: with the cover stored, the first
  // finding is number 2. The box ends at 12.733, the right edge of the content.
  TextBox(slide, "Slide number", {.anchor = "ctr", .autofit = false}, {11.733, 7.05, 1, 0.3},
          {{.text = StrCat(slides_.size() + 1), .sz = 9, .colour = pal_.muted, .align = "r"}});
}

void Deck::HowMadeNotes(Slide& slide) const {
  if (how_made_.empty()) return;
  // The blank entry sets this block apart from notes added earlier, so it belongs after them.
  slide.notes.push_back("");
  slide.notes.push_back("How this was made:");
  slide.notes.insert(slide.notes.end(), how_made_.begin(), how_made_.end());
}

// The logo's box, 0.6 in high and at most 3 in wide; zero width when it cannot be sized.
Box Deck::LogoBox() const {
  const std::optional<PixelSize> size = PngSize(doc_.logo);
  if (!size) return {};
  double h = 0.6;
  double w = h * size->w / size->h;
  // Shrinks a wide logo in proportion. At 1200 x 200 pixels the width would be 3.6 in, so the
  // height becomes 0.6 x 3 / 3.6 = 0.5 and the width 3.
  if (w > 3) {
    h = 0.6 * 3 / w;
    w = 3;
  }
  return {kLeft, 0.55, w, h};
}

void Deck::Cover() {
  Slide slide;
  Rect(slide, "Band", pal_.accent, {0, 0, kSlideW, 0.14});
  if (const Box logo = LogoBox(); logo.w > 0) {
    Picture(slide, "Logo", "../media/image1.png", logo);
    // Set only when the picture is really on the cover, because the package writer is told through
    // this flag whether the logo is in use.
    logo_placed_ = true;
  }
  TextBox(slide, "Title", {.anchor = "b"}, {kLeft, 1.6, kContentW, 1.5},
          {{.text = doc_.title, .sz = 40, .bold = true, .colour = pal_.ink}});
  TextBox(slide, "Subtitle", kPlain, {kLeft, 3.2, kContentW, 0.6},
          {{.text = doc_.subtitle, .sz = 22, .colour = pal_.accent}});
  TextBox(slide, "Prepared", kPlain, {kLeft, 3.85, kContentW, 0.45},
          {{.text = Byline(doc_), .sz = 14, .colour = pal_.muted}});
  // Four boxes of 2.84575 with gaps of 0.25 fill the 12.133 content width exactly, and 3.09575 is
  // one box plus one gap. A fifth figure would run off the slide.
  for (size_t i = 0; i < std::min<size_t>(doc_.cover.size(), 4); ++i) {
    FigureBox(slide, doc_.cover[i], {kLeft + static_cast<double>(i) * 3.09575, 4.75, 2.84575, 1.75},
              pal_);
  }
  slide.notes.push_back(doc_.title);
  HowMadeNotes(slide);
  slides_.push_back(std::move(slide));
}

// Lays out up to six tiles in at most two columns, from x = d to the right margin. tiles must not
// be empty, or cols would be 0 and the row count would divide by it.
void Deck::FigureGrid(Slide& slide, const std::vector<answer::Tile>& tiles, double d) const {
  const size_t count = std::min<size_t>(tiles.size(), 6);
  const size_t cols = std::min<size_t>(count, 2);
  // Rounds up, so five tiles in two columns make three rows.
  const size_t rows = (count + cols - 1) / cols;
  const double w = kLeft + kContentW - d;
  const double cell_w = (w - static_cast<double>(cols - 1) * 0.25) / static_cast<double>(cols);
  // Heights share kVisualH after the gaps, capped at 1.7. Three rows get (4.95 - 0.5) / 3, about
  // 1.48 each; two rows would get 2.35 and are held to 1.7.
  const double cell_h =
      std::min(1.7, (kVisualH - static_cast<double>(rows - 1) * 0.25) / static_cast<double>(rows));
  for (size_t i = 0; i < count; ++i) {
    const answer::Tile& tile = tiles[i];
    const double x = d + static_cast<double>(i % cols) * (cell_w + 0.25);
    const double y = kTop + static_cast<double>(i / cols) * (cell_h + 0.25);
    FigureBox(
        slide,
        {.label = tile.label, .value = TileValueText(tile), .delta = tile.delta, .tone = tile.tone},
        {x, y, cell_w, cell_h}, pal_);
  }
}

// Shows one visual per finding, tried in order: a native chart, figure tiles, a table, then text
// alone. A chart that yields no plot falls through to the later choices, so its finding can still
// show a table.
void Deck::FindingSlide(const Page& page, const Finding& finding) {
  Slide slide;
  Chrome(slide);
  TextBox(slide, "Page", kPlain, {kLeft, 0.4, kContentW, 0.35},
          {{.text = page.title, .sz = 13, .bold = true, .colour = pal_.accent}});
  const std::string& title = Blank(finding.title) ? page.title : finding.title;
  TextBox(slide, "Finding", kPlain, {kLeft, 0.78, kContentW, 1.05},
          {{.text = Blank(title) ? "" : title, .sz = 24, .bold = true, .colour = pal_.ink}});
  std::vector<Run> body;
  for (const std::string& line : Paras(finding.text)) {
    body.push_back({.text = line, .sz = 15, .colour = pal_.ink, .after = 8});
  }
  for (const std::string& line : Paras(finding.notes)) slide.notes.push_back(line);
  const bool text = !body.empty();
  // With text, the visual starts at 5.25, leaving 0.35 in after the text column, which runs from
  // 0.6 to 4.9. Without text it takes the full width.
  const double d = text ? 5.25 : kLeft;
  const double w = kLeft + kContentW - d;
  const answer::Chart* chart = finding.chart ? &*finding.chart : nullptr;
  std::optional<Plot> plot;
  if (chart != nullptr && chart->type != "tiles" && chart->type != "table") {
    plot = PlotOf(*chart, pal_);
  }
  if (plot) {
    if (text) TextBox(slide, "Text", kPlain, {kLeft, kTop, 4.3, kVisualH}, body);
    // Charts are numbered from 1 across the whole deck. n is taken before the push and used for
    // both the part and the frame, which keeps the link between them right.
    const int n = static_cast<int>(charts_.size()) + 1;
    charts_.push_back(BuildChart(*plot, n, kPptxChartTextSize, pal_));
    double h = kVisualH;
    if (!plot->note.empty()) {
      TextBox(slide, "Chart note", kFixed, {d, 6.6, w, 0.3},
              {{.text = plot->note, .sz = 10, .colour = pal_.muted}});
      slide.notes.push_back(plot->note);
      // The chart now ends at 1.95 + 4.65 = 6.6, where the note's box begins.
      h = 4.65;
    }
    ChartFrame(slide, n, {d, kTop, w, h});
  } else if (chart != nullptr && chart->type == "tiles" && !chart->tiles.empty()) {
    if (text) TextBox(slide, "Text", kPlain, {kLeft, kTop, 4.3, kVisualH}, body);
    FigureGrid(slide, chart->tiles, d);
  } else if (finding.table && !finding.table->columns.empty()) {
    // Text goes above a table rather than beside it, which leaves the table the full width. The
    // text box ends at 2.75, the table starts at 2.8, and either way its space ends at 6.9.
    double top = kTop;
    if (text) {
      TextBox(slide, "Text", kPlain, {kLeft, kTop, kContentW, 0.8}, body);
      top = 2.8;
    }
    Table(slide, *finding.table, {kLeft, top, kContentW, 6.9 - top}, pal_);
  } else {
    // Also reached with an empty body, in which case TextBox writes a blank paragraph.
    TextBox(slide, "Text", kPlain, {kLeft, kTop, kContentW, kVisualH}, body);
  }
  // Added last so that the finding's own notes and any chart or table note come first.
  HowMadeNotes(slide);
  slides_.push_back(std::move(slide));
}

// The closing slide shows the same lines as bullets that HowMadeNotes puts in the speaker notes.
void Deck::HowMadeSlide() {
  Slide slide;
  Chrome(slide);
  TextBox(slide, "Title", kPlain, {kLeft, 0.6, kContentW, 0.8},
          {{.text = "How this was made", .sz = 28, .bold = true, .colour = pal_.ink}});
  std::vector<Run> lines;
  for (const std::string& line : how_made_) {
    lines.push_back({.text = line, .sz = 15, .colour = pal_.ink, .after = 8, .list_item = true});
  }
  TextBox(slide, "How this was made", kPlain, {kLeft, 1.6, kContentW, 5.2}, lines);
  HowMadeNotes(slide);
  slides_.push_back(std::move(slide));
}

}  // namespace

std::string PPTX(const Doc& input) {
  // The completed copy is a named local because Deck keeps a reference to it until Bytes has run.
  const Doc doc = Defaults(input, absl::Now());
  Deck deck(doc);
  // Call order is slide order, and page numbers follow from it. A page without findings adds no
  // slide.
  deck.Cover();
  for (const Page& page : doc.pages) {
    for (const Finding& finding : page.findings) deck.FindingSlide(page, finding);
  }
  deck.HowMadeSlide();
  return deck.Bytes();
}

}  // namespace ks::docs
