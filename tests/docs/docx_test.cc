// The Word writer over whole documents: every part well-formed (hostile titles included), the
// archive sound, the layout's sizes and numbering, and LibreOffice reading the result.
#include "docs/docx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "docs/office_samples.h"
#include "docs/package_reader.h"
#include "support/temp_dir.h"

namespace ks::docs {
namespace {

using testing::BarChartOf;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PngOf;
using testing::TableOf;

// Values run from 1 to `n_cats`. The title holds U+0001, which XML 1.0 forbids even as a character
// reference, so the writer has to drop it, whereas & and < have to be escaped.
answer::Chart BarsOf(size_t n_cats) {
  answer::Chart chart{.type = "bars", .title = "Sales \x01 & <b>"};
  answer::Series series{.name = "Sales"};
  for (size_t i = 0; i < n_cats; ++i) {
    chart.categories.push_back("C" + std::to_string(i));
    series.values.push_back(static_cast<double>(i + 1));
  }
  chart.series.push_back(series);
  return chart;
}

// A document touching every writing step, with outside texts that must be escaped or cleaned.
Doc FullDoc() {
  // `how_made` is left empty on purpose of the later checks: the closing section is still
  // expected, with the generated time fixed at 1 January 2026 UTC.
  Doc doc{.title = "Board \x01 & <one>", .subtitle = "Sub & <two>", .prepared_by = "Ann"};
  doc.generated = absl::FromUnixSeconds(1767225600);
  doc.logo = PngOf(600, 200);
  doc.cover = {{.label = "Sales & <x>", .value = "1", .delta = "+2", .tone = "up"},
               {.label = "Cost", .value = "3"}};
  answer::Chart tiles{.type = "tiles"};
  // The first tile has neither text nor value and must come out as a dash; the second has a text
  // with markup characters in it.
  tiles.tiles = {{.label = "Empty tile"}, {.label = "Texted", .text = "12 <units>"}};
  doc.pages = {
      {.title = "Page \x01 & <1>",
       .findings = {{.title = "Bars & <c>", .text = "One\n\n  Two  ", .chart = BarsOf(4)},
                    {.title = "Tiles", .chart = tiles},
                    {.title = "Big table", .table = TableOf(11, 120, true)}}},
      {.title = "", .findings = {{.text = "only words"}}},
  };
  return doc;
}

// ADD_FAILURE does not stop the test, so this can be used inside an expression. A missing part is
// reported here, which matters for the Not(HasSubstr) checks: they would pass on the empty string
// returned.
std::string PartOf(const std::vector<testing::Entry>& entries, std::string_view name) {
  for (const testing::Entry& entry : entries) {
    if (entry.name == name) return entry.data;
  }
  ADD_FAILURE() << "no part " << name;
  return "";
}

TEST(Docx, EveryPartIsWellFormedAndTheArchiveSound) {
  const std::string file = DOCX(FullDoc());
  std::string out;
  EXPECT_EQ(testing::UnzipTest(file, &out), 0) << out;
  std::vector<std::string> names;
  // The embedded workbook and the picture are not XML and are left out of the lint, but their
  // names still count in the ordered list below.
  for (const testing::Entry& entry : testing::Entries(file)) {
    names.push_back(entry.name);
    if (entry.name.ends_with(".xml") || entry.name.ends_with(".rels")) {
      EXPECT_EQ(testing::XmlLint(entry.data), "") << entry.name;
    }
  }
  // The order is part of the expectation. Of the two charts in the document only the bars get a
  // chart part with its workbook; the tiles are written into the body.
  EXPECT_THAT(names,
              ::testing::ElementsAre(
                  "[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                  "word/document.xml", "word/_rels/document.xml.rels", "word/styles.xml",
                  "word/settings.xml", "word/numbering.xml", "word/theme/theme1.xml",
                  "word/footer1.xml", "word/charts/chart1.xml", "word/charts/_rels/chart1.xml.rels",
                  "word/embeddings/Microsoft_Excel_Worksheet1.xlsx", "word/media/image1.png"));
  EXPECT_EQ(DOCX(FullDoc()), file) << "the same document gives the same bytes";
}

TEST(Docx, LayoutSizesAndNumbering) {
  // The body and its relationships are read from one run, so the ids checked in both belong
  // together.
  const std::vector<testing::Entry> entries = testing::Entries(DOCX(FullDoc()));
  const std::string body = PartOf(entries, "word/document.xml");
  const std::string rels = PartOf(entries, "word/_rels/document.xml.rels");
  // The logo is placed first: drawing 1, picture 1000, relationship 6; the chart follows.
  EXPECT_THAT(body, HasSubstr("<wp:extent cx=\"1645920\" cy=\"548640\"/>"));
  EXPECT_THAT(body, HasSubstr("<wp:docPr id=\"1\" name=\"Logo\"/>"));
  EXPECT_THAT(body, HasSubstr("<pic:cNvPr id=\"1000\" name=\"Logo\"/>"));
  // Extents are in EMU, 914400 to the inch and 635 to a twip. The A4 text width of 9638 twips
  // gives 9638 * 635 = 6120130, and 3108960 is 3.4 in.
  EXPECT_THAT(body, HasSubstr("<wp:extent cx=\"6120130\" cy=\"3108960\"/>"));
  EXPECT_THAT(body, HasSubstr("<wp:docPr id=\"2\" name=\"Chart 1\"/>"));
  EXPECT_THAT(rels, HasSubstr("Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/"
                              "officeDocument/2006/relationships/footer\""));
  EXPECT_THAT(rels,
              HasSubstr("Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/image\" Target=\"media/image1.png\""));
  EXPECT_THAT(rels,
              HasSubstr("Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/chart\" Target=\"charts/chart1.xml\""));
  // Cover figures 2.2 : 1.3 : 1.3 of the A4 text width.
  EXPECT_THAT(body, HasSubstr("<w:gridCol w:w=\"4417\"/><w:gridCol w:w=\"2610\"/>"));
  EXPECT_THAT(body, HasSubstr("The first 50 of 120 rows are shown."));
  // The sample table's totals row has an empty first cell, so the word has to come from the
  // writer.
  EXPECT_THAT(body, HasSubstr(">Total</w:t>"));
  EXPECT_THAT(body, HasSubstr(">12 &lt;units&gt;</w:t>"));
  EXPECT_THAT(body, HasSubstr(">\u2014</w:t>")) << "a tile with neither text nor value";
  EXPECT_THAT(body, HasSubstr("<w:pageBreakBefore/></w:pPr><w:r><w:t xml:space=\"preserve\">"
                              "How this was made"));
  // Row names count from zero, so the 50 rows shown are R0 to R49 and R50 is the first one cut.
  EXPECT_THAT(body, Not(HasSubstr(">R50</w:t>")));
  EXPECT_THAT(body, HasSubstr(">R49</w:t>"));
  // The eight columns kept are Region and m1 to m7, which makes m8 the first one dropped of the
  // table's eleven.
  EXPECT_THAT(body, Not(HasSubstr("M8"))) << "at most eight columns";
  EXPECT_THAT(PartOf(entries, "word/footer1.xml"), HasSubstr("<w:fldSimple w:instr=\" PAGE \">"));
}

TEST(Docx, LogoSizes) {
  struct Case {
    std::string logo;
    std::string extent;  // "" when no logo is placed
  };
  // A logo is 0.6 in high (548640 EMU) unless that makes it wider than 3 in (2743200 EMU); then
  // the width is held and the height follows. 600 by 200 gives 1.8 by 0.6 in. 1000 by 100 would be
  // 6 in wide, so it becomes 3 by 0.3 in. Bytes without a PNG signature, or a zero side, place no
  // logo.
  const Case cases[] = {
      {PngOf(600, 200), "cx=\"1645920\" cy=\"548640\""},
      {PngOf(2000, 100), "cx=\"2743200\" cy=\"137160\""},
      {PngOf(1000, 100), "cx=\"2743200\" cy=\"274320\""},
      {"\xff\xd8\xff\xe0 a JPEG", ""},
      {PngOf(0, 100), ""},
  };
  for (const Case& c : cases) {
    const std::string body =
        PartOf(testing::Entries(DOCX(Doc{.logo = c.logo})), "word/document.xml");
    // With no logo expected there is no extent to look for, so the drawing's name must be absent
    // instead.
    if (c.extent.empty()) {
      EXPECT_THAT(body, Not(HasSubstr("name=\"Logo\""))) << c.logo.size();
    } else {
      EXPECT_THAT(body, HasSubstr("<wp:extent " + c.extent + "/>"));
    }
  }
}

TEST(Docx, TableEdges) {
  struct Case {
    answer::AnswerTable table;
    bool caption;
    int rows;  // <w:tr> elements in the document
    std::optional<answer::Chart> chart = std::nullopt;
  };
  // The row count includes the header and any totals row: 50 data rows give 51, and no data rows
  // with totals give 2. Fifty rows are still within the limit, so no caption appears. A table
  // without columns writes no rows at all.
  const Case cases[] = {
      {TableOf(3, 50, false), false, 51},
      {TableOf(3, 0, true), false, 2},
      {answer::AnswerTable{}, false, 0},
      // A chart of type "table" draws nothing of its own; the table still shows.
      {TableOf(3, 2, false), false, 3,
       answer::Chart{
           .type = "table", .categories = {"a"}, .series = {{.name = "s", .values = {1.0}}}}},
  };
  for (const Case& c : cases) {
    // The document has no cover figures, so each table row counted below belongs to the finding's
    // table.
    Doc doc;
    doc.pages = {{.title = "P", .findings = {{.chart = c.chart, .table = c.table}}}};
    const std::string body = PartOf(testing::Entries(DOCX(doc)), "word/document.xml");
    EXPECT_EQ(body.find("rows are shown") != std::string::npos, c.caption);
    EXPECT_THAT(body, Not(HasSubstr("name=\"Chart 1\"")));
    int rows = 0;
    // The search is for the bare tag, so the count holds as long as rows are written without
    // attributes.
    for (size_t at = body.find("<w:tr>"); at != std::string::npos;
         at = body.find("<w:tr>", at + 1)) {
      ++rows;
    }
    EXPECT_EQ(rows, c.rows);
  }
  // A key column and two measures: 2 : 1 : 1 of the A4 text width.
  Doc doc;
  // 9638 twips split 2 : 1 : 1 give 4819 and twice 2409.5. Widths are rounded down, so the columns
  // add up to 9637.
  doc.pages = {{.title = "P", .findings = {{.table = TableOf(3, 1, false)}}}};
  EXPECT_THAT(
      PartOf(testing::Entries(DOCX(doc)), "word/document.xml"),
      HasSubstr("<w:gridCol w:w=\"4819\"/><w:gridCol w:w=\"2409\"/><w:gridCol w:w=\"2409\"/>"));
}

// The chart's width follows the paper and its height the way it is drawn. Letter's text width is
// 9972 twips, and 9972 * 635 = 6332220.
TEST(Docx, PaperAndChartHeights) {
  struct Case {
    std::string page_size;
    answer::Chart chart;
    std::string extent;
    bool note;  // the chart's caption follows it
  };
  answer::Chart line = BarsOf(4);
  line.type = "line";
  // Four short names stay upright, while long names or ten categories turn the bars across. The
  // number of series counts too: ten categories take 4.2 in (3840480) with one series and 7.4 in
  // (6766560) with five. The last two cases reach the 8 in limit, 7315200.
  const Case cases[] = {
      {" letter ", line, "cx=\"6332220\" cy=\"3108960\"", false},
      {"A4", line, "cx=\"6120130\" cy=\"3108960\"", false},
      // Upright bars keep 3.4 in; bars drawn across grow by 0.32 in a category, from 3 to 8 in.
      {"A4", BarChartOf(4, 1, false), "cx=\"6120130\" cy=\"3108960\"", false},
      {"A4", BarChartOf(4, 1, true), "cx=\"6120130\" cy=\"2743200\"", false},
      {"A4", BarChartOf(10, 1, false), "cx=\"6120130\" cy=\"3840480\"", false},
      {"A4", BarChartOf(10, 5, false), "cx=\"6120130\" cy=\"6766560\"", false},
      {"A4", BarChartOf(30, 4, true), "cx=\"6120130\" cy=\"7315200\"", false},
      {"A4", BarChartOf(201, 1, false), "cx=\"6120130\" cy=\"7315200\"", true},
  };
  for (const Case& c : cases) {
    Doc doc{.page_size = c.page_size};
    doc.pages = {{.title = "P", .findings = {{.chart = c.chart}}}};
    const std::string body = PartOf(testing::Entries(DOCX(doc)), "word/document.xml");
    const std::string label = c.page_size + " " + std::to_string(c.chart.categories.size()) + "x" +
                              std::to_string(c.chart.series.size());
    EXPECT_THAT(body, HasSubstr("<wp:extent " + c.extent + "/>")) << label;
    // The whole start of the paragraph is matched, so the note must have the Caption style and not
    // just the right words. It appears for 201 categories, one more than are drawn.
    EXPECT_EQ(body.find("<w:pStyle w:val=\"Caption\"/></w:pPr><w:r><w:t xml:space=\"preserve\">"
                        "The first 200 of 201 categories are shown.") != std::string::npos,
              c.note)
        << label;
  }
}

// LibreOffice must open the document and find every title in it.
TEST(Docx, LibreOfficeReadsIt) {
  ks::testing::TempDir dir;
  const std::filesystem::path docx = dir / "brief.docx";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // soffice opens the file.
  std::ofstream(docx, std::ios::binary) << DOCX(FullDoc());
  std::string out;
  // A profile of its own keeps this run apart from any LibreOffice already open for the same user,
  // which would otherwise take over the request or hold the profile's lock.
  const int status =
      testing::Run("soffice --headless --norestore -env:UserInstallation=file://" +
                       (dir / "profile").string() + " --convert-to txt:Text --outdir '" +
                       dir.path().string() + "' '" + docx.string() + "' 2>&1",
                   &out);
  ASSERT_EQ(status, 0) << out;
  // The converter names its output after the input, so brief.docx becomes brief.txt in the same
  // directory.
  std::ifstream in(dir / "brief.txt");
  std::stringstream text;
  text << in.rdbuf();
  // U+0001 is dropped from the titles, the blanks around it stay.
  for (const char* title : {"Board  & <one>", "Sub & <two>", "Page  & <1>", "Bars & <c>",
                            "Big table", "How this was made", "R49"}) {
    EXPECT_THAT(text.str(), HasSubstr(title)) << out;
  }
}

}  // namespace
}  // namespace ks::docs
