// The PowerPoint writer over whole decks: every part well-formed (hostile texts included), the
// slide and relationship numbering, the layout cases of the cover, figure grids and tables, the
// speaker notes, and LibreOffice reading the result.
#include "docs/pptx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "docs/office_samples.h"
#include "docs/package_reader.h"
#include "support/temp_dir.h"

namespace ks::docs {
// Named, not anonymous: the tests of this folder are built as one unit.
namespace pptx_test {

using testing::BarChartOf;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PngOf;
using testing::TableOf;

// Builds n tiles labelled T0 to T(n-1). They carry a label and nothing else, and FigureGrids
// relies on this: a tile with neither text nor value must show a dash.
answer::Chart TilesOf(size_t n) {
  answer::Chart chart{.type = "tiles"};
  for (size_t i = 0; i < n; ++i) chart.tiles.push_back({.label = "T" + std::to_string(i)});
  return chart;
}

// Indexes the unzipped package by part name, so a test can ask for a part or for its absence. If
// two entries shared a name, the later one would replace the earlier here.
std::map<std::string, std::string> PartsOf(const std::string& deck) {
  std::map<std::string, std::string> parts;
  for (const testing::Entry& entry : testing::Entries(deck)) parts[entry.name] = entry.data;
  return parts;
}

// Moves on by one character after each hit, so overlapping matches would count too.
size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Puts markup characters into the texts of each layer. It gives six slides: the cover, one for
// each of the four findings, and the closing one on how the deck was made. The findings differ on
// purpose: a chart with text and notes, a blank title over seven tiles, a table too large for one
// slide, and one with nothing set.
Doc HostileDoc() {
  // U+0001 is not allowed in XML 1.0 even as a character reference, so escaping cannot save it:
  // the writer has to drop it.
  Doc doc{.title = "Deck \x01 & <one>", .subtitle = "Sub & <two>", .prepared_by = "Ann"};
  // A fixed time, since the test that writes this document twice expects the same bytes.
  doc.generated = absl::FromUnixSeconds(1767225600);
  doc.logo = PngOf(1000, 100);
  doc.how_made = {"Figures & <checks>"};
  answer::Chart bars{.type = "bars", .title = "Bars"};
  bars.categories = {"a & <b>", "c"};
  bars.series = {{.name = "S <1>", .values = {1.0, 2.0}}};
  doc.pages = {{.title = "Page \x01 & <1>",
                .findings = {{.title = "Chart & <c>",
                              .text = "Words",
                              .chart = bars,
                              .notes = "Say & <this>\n\nthen that"},
                             {.title = " ", .chart = TilesOf(7)},
                             {.title = "Table", .table = TableOf(9, 40, true)},
                             {}}}};
  return doc;
}

TEST(Pptx, EveryPartIsWellFormed) {
  const std::string deck = PPTX(HostileDoc());
  std::string out;
  EXPECT_EQ(testing::UnzipTest(deck, &out), 0) << out;
  const auto parts = PartsOf(deck);
  // Goes over whatever parts the package holds, so a part added to the writer later is linted with
  // no change here. Media is passed over because it is not XML.
  for (const auto& [name, data] : parts) {
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(testing::XmlLint(data), "") << name;
    }
  }
  // The package holds two theme parts, and they must not drift apart.
  EXPECT_EQ(parts.at("ppt/theme/theme1.xml"), parts.at("ppt/theme/theme2.xml"));
  EXPECT_TRUE(parts.contains("ppt/media/image1.png"));
  EXPECT_TRUE(parts.contains("ppt/charts/chart1.xml"));
  EXPECT_TRUE(parts.contains("ppt/notesSlides/notesSlide6.xml"));
  EXPECT_FALSE(parts.contains("ppt/slides/slide7.xml"));
  EXPECT_EQ(PPTX(HostileDoc()), deck) << "the same document gives the same bytes";
}

TEST(Pptx, SlideAndRelationshipNumbering) {
  // With no pages there are still two slides, the cover and the closing one, and no media part, as
  // there is no logo.
  const auto parts = PartsOf(PPTX(Doc{.title = "Empty"}));
  EXPECT_TRUE(parts.contains("ppt/slides/slide2.xml"));
  EXPECT_FALSE(parts.contains("ppt/slides/slide3.xml"));
  EXPECT_FALSE(parts.contains("ppt/media/image1.png"));
  const std::string& presentation = parts.at("ppt/presentation.xml");
  // Slide ids start at 256, the lowest the format allows, and relationship ids at rId10, both
  // rising by one with each slide. The closing tag straight after the second entry proves that
  // there is no third.
  EXPECT_THAT(presentation, HasSubstr("<p:sldId id=\"256\" r:id=\"rId10\"/>"
                                      "<p:sldId id=\"257\" r:id=\"rId11\"/></p:sldIdLst>"));
  EXPECT_THAT(parts.at("ppt/_rels/presentation.xml.rels"),
              HasSubstr("Id=\"rId11\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                        "2006/relationships/slide\" Target=\"slides/slide2.xml\""));
  // The slide's own number, printed as a run of text.
  EXPECT_THAT(parts.at("ppt/slides/slide2.xml"), HasSubstr(">2</a:t>"));

  const auto full = PartsOf(PPTX(HostileDoc()));
  // The cover's logo and the first finding's chart both take rId3, after the notes slide.
  EXPECT_THAT(
      full.at("ppt/slides/_rels/slide1.xml.rels"),
      HasSubstr("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                "2006/relationships/notesSlide\" Target=\"../notesSlides/notesSlide1.xml\""));
  EXPECT_THAT(full.at("ppt/slides/_rels/slide1.xml.rels"),
              HasSubstr("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                        "2006/relationships/image\" Target=\"../media/image1.png\""));
  EXPECT_THAT(full.at("ppt/slides/_rels/slide2.xml.rels"),
              HasSubstr("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                        "2006/relationships/chart\" Target=\"../charts/chart1.xml\""));
}

TEST(Pptx, CoverAndLogo) {
  // Six figures are offered and four are drawn. The logo is 1000 by 100 pixels, so its box must
  // keep the ratio of ten to one: 2743200 by 274320 EMU.
  Doc doc{.logo = PngOf(1000, 100)};
  for (int i = 0; i < 6; ++i) doc.cover.push_back({.label = "F" + std::to_string(i), .value = "1"});
  // The part is copied into a string, because the map it comes from is a temporary that ends with
  // this statement.
  const std::string cover = PartsOf(PPTX(doc)).at("ppt/slides/slide1.xml");
  EXPECT_EQ(Count(cover, "name=\"Figure: "), 4u);
  // Four equal columns across 11094415 EMU with gaps of 228600 repeat every (11094415 + 228600) /
  // 4 = 2830753.75. From the left margin of 548640 that gives 3379393.75, 6210147.5 and
  // 9040901.25, each rounded to the nearest whole unit. Rounding the step first and then adding it
  // up would drift away from these values.
  for (const char* x : {"548640", "3379394", "6210148", "9040901"}) {
    EXPECT_THAT(cover, HasSubstr(std::string("<a:off x=\"") + x + "\" y=\"4343400\"/>"));
  }
  EXPECT_THAT(cover, HasSubstr("<a:ext cx=\"2743200\" cy=\"274320\"/>")) << "the logo";

  // Bytes that open with a JPEG signature are not taken as a logo: the deck is still written, with
  // neither the media part nor the picture on the cover.
  const auto jpeg = PartsOf(PPTX(Doc{.logo = "\xff\xd8\xff\xe0 a JPEG"}));
  EXPECT_FALSE(jpeg.contains("ppt/media/image1.png"));
  EXPECT_THAT(jpeg.at("ppt/slides/slide1.xml"), Not(HasSubstr("name=\"Logo\"")));
}

TEST(Pptx, FigureGrids) {
  struct Case {
    size_t tiles;
    std::string text;
    size_t boxes;
    std::string ext;
  };
  // Beside text the grid is 6842455 by 4526280 EMU with gaps of 228600. Two columns are (6842455 -
  // 228600) / 2 = 3306927.5 wide, rounded up, and three rows are (4526280 - 2 * 228600) / 3 =
  // 1356360 high, so the seventh tile has no place. A lone tile without text takes the full width,
  // but not the full height.
  const Case cases[] = {
      {7, "Beside", 6, "cx=\"3306928\" cy=\"1356360\""},
      {1, "", 1, "cx=\"11094415\" cy=\"1554480\""},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.pages = {{.title = "P", .findings = {{.text = c.text, .chart = TilesOf(c.tiles)}}}};
    const std::string slide = PartsOf(PPTX(doc)).at("ppt/slides/slide2.xml");
    EXPECT_EQ(Count(slide, "name=\"Figure: "), c.boxes);
    EXPECT_THAT(slide, HasSubstr("<a:ext " + c.ext + "/>"));
    EXPECT_THAT(slide, HasSubstr(">\u2014</a:t>")) << "a tile with neither text nor value";
  }
}

TEST(Pptx, Tables) {
  struct Case {
    answer::AnswerTable table;
    std::string text;
    size_t rows;     // <a:tr> elements
    size_t columns;  // <a:gridCol> elements
    bool note;
  };
  // The row counts include the header, as the table without data shows with its single row. The
  // first case is 1 + 10 + 1 = 12 and the second 1 + 12 + 1 = 14: text above the table costs two
  // data rows, and the last row is one that only the tables built with true have. Nine columns are
  // cut to six.
  const Case cases[] = {
      {TableOf(3, 40, true), "Above", 12, 3, true},
      {TableOf(3, 40, true), "", 14, 3, true},
      {TableOf(9, 2, false), "", 3, 6, false},
      {TableOf(2, 0, false), "", 1, 2, false},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.pages = {{.title = "P", .findings = {{.text = c.text, .table = c.table}}}};
    const auto parts = PartsOf(PPTX(doc));
    const std::string& slide = parts.at("ppt/slides/slide2.xml");
    // The space after the element name keeps longer names with the same start out of the count.
    EXPECT_EQ(Count(slide, "<a:tr "), c.rows) << c.table.rows.size() << " " << c.text;
    EXPECT_EQ(Count(slide, "<a:gridCol "), c.columns);
    // The wording depends on the text as well, since text above the table changes how many rows
    // fit.
    const std::string sentence = c.text.empty()
                                     ? "the first 12 of 40 rows"
                                     : "the first 10 of 40 rows; the report has up to 50.";
    EXPECT_EQ(parts.at("ppt/notesSlides/notesSlide2.xml").find(sentence) != std::string::npos,
              c.note);
  }
}

TEST(Pptx, ChartsAndTheirNotes) {
  struct Case {
    answer::Chart chart;
    std::string text;
    std::string frame;  // the chart's offset and extent
    bool note;          // a note line under the chart, repeated in the speaker notes
  };
  // One category over the limit of 200 is enough to bring the note out.
  const char* const kNote = "The first 200 of 201 categories are shown.";
  // Beside text the chart starts further right but ends at the same edge: 4800600 + 6842455 =
  // 548640 + 11094415 = 11643055. A note line takes 274320 off the chart's height, 4526280 -
  // 4251960.
  const Case cases[] = {
      {BarChartOf(3, 1, false), "Beside",
       "<a:off x=\"4800600\" y=\"1783080\"/><a:ext cx=\"6842455\" cy=\"4526280\"/>", false},
      {BarChartOf(3, 1, false), "",
       "<a:off x=\"548640\" y=\"1783080\"/><a:ext cx=\"11094415\" cy=\"4526280\"/>", false},
      {BarChartOf(201, 1, false), "Beside",
       "<a:off x=\"4800600\" y=\"1783080\"/><a:ext cx=\"6842455\" cy=\"4251960\"/>", true},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.pages = {{.title = "P", .findings = {{.text = c.text, .chart = c.chart}}}};
    const auto parts = PartsOf(PPTX(doc));
    const std::string& slide = parts.at("ppt/slides/slide2.xml");
    const std::string label = std::to_string(c.chart.categories.size()) + " " + c.text;
    EXPECT_THAT(slide,
                HasSubstr("name=\"Chart 1\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>"
                          "<p:xfrm>" +
                          c.frame))
        << label;
    EXPECT_EQ(slide.find(std::string(">") + kNote + "</a:t>") != std::string::npos, c.note)
        << label;
    EXPECT_EQ(Count(slide, "name=\"Chart note\""), c.note ? 1u : 0u) << label;
    // The note starts exactly where the shortened chart ends: 1783080 + 4251960 = 6035040.
    if (c.note) {
      EXPECT_THAT(slide,
                  HasSubstr("name=\"Chart note\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
                            "<p:spPr><a:xfrm><a:off x=\"4800600\" y=\"6035040\"/>"));
    }
    EXPECT_EQ(parts.at("ppt/notesSlides/notesSlide2.xml").find(kNote) != std::string::npos, c.note)
        << label;
  }
}

TEST(Pptx, TitlesAndNotes) {
  const auto parts = PartsOf(PPTX(HostileDoc()));
  // A blank finding title takes the page's; a finding with nothing still has its text box.
  EXPECT_THAT(parts.at("ppt/slides/slide3.xml"), HasSubstr(">Page  &amp; &lt;1&gt;</a:t>"));
  EXPECT_THAT(parts.at("ppt/slides/slide5.xml"), HasSubstr("name=\"Text\""));
  // The blank line in the notes only separates paragraphs and leaves no empty one behind. An empty
  // paragraph does stand before the lines on how the deck was made.
  const std::string& notes = parts.at("ppt/notesSlides/notesSlide2.xml");
  EXPECT_THAT(notes, HasSubstr("<a:t>Say &amp; &lt;this&gt;</a:t></a:r></a:p><a:p><a:r>"
                               "<a:rPr lang=\"en-IN\" dirty=\"0\"/><a:t>then that</a:t>"));
  EXPECT_THAT(notes, HasSubstr("<a:p><a:endParaRPr lang=\"en-IN\"/></a:p><a:p><a:r><a:rPr "
                               "lang=\"en-IN\" dirty=\"0\"/><a:t>How this was made:</a:t>"));
  // A text body needs at least one paragraph by the schema, so empty notes still give an empty
  // one.
  EXPECT_THAT(NotesXml({}), HasSubstr("<a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-IN\"/>"
                                      "</a:p></p:txBody>"));
}

TEST(Pptx, LibreOfficeReadsIt) {
  ks::testing::TempDir dir;
  const std::filesystem::path deck = dir / "deck.pptx";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the converter opens it.
  std::ofstream(deck, std::ios::binary) << PPTX(HostileDoc());
  std::string out;
  // A profile inside the temporary folder keeps this run apart from any LibreOffice already open
  // under the user's own profile. The && makes a failed conversion fail the whole command.
  const int status = testing::Run("soffice --headless --norestore -env:UserInstallation=file://" +
                                      (dir / "profile").string() + " --convert-to pdf --outdir '" +
                                      dir.path().string() + "' '" + deck.string() +
                                      "' 2>&1 && pdftotext '" + (dir / "deck.pdf").string() + "' -",
                                  &out);
  ASSERT_EQ(status, 0) << out;
  // pdftotext joins the blanks left around the dropped U+0001.
  for (const char* title : {"Deck & <one>", "Sub & <two>", "Chart & <c>", "How this was made",
                            "Figures & <checks>", "R9"}) {
    EXPECT_THAT(out, HasSubstr(title));
  }
}

}  // namespace pptx_test
}  // namespace ks::docs
