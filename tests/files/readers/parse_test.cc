/*
 * Runs whole files through Parse and checks the result it hands back: cells, cleaned column names,
 * chosen encoding, delimiter and header row, column types, decimal decisions, warnings and quality
 * counts. Input comes either from fixture files on disk or from text built in the test, and
 * refusals are compared by their message. Further tests drive the progress hook, a registered
 * format reader, and the helpers CleanHeader, DecideDecimals, DetectFormat and SplitExt directly.
 * The large inputs exist to reach the threaded paths, and their results are checked against counts
 * kept while building or against a small read. The encoding detector and the format readers are
 * set through global calls, so a change to them reaches later parses.
 */
#include "files/readers/parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/readers/csv_reader.h"
#include "files/readers/encoding.h"
#include "files/readers/errors.h"
#include "files/readers/number.h"

namespace ks::files::readers {
namespace {

using ::testing::ElementsAre;

// Reads in binary mode so that CR LF pairs and bytes that are not UTF-8 reach Parse unchanged. A
// file that cannot be opened records a failure but still returns an empty string, so the test then
// also fails on the parse error for empty input.
std::string Fixture(std::string_view name) {
  std::ifstream in(std::string(KS_FIXTURES_DIR) + "/csv/" + std::string(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// The fixture's name is passed on to Parse as well, because its extension decides which format the
// data is read as.
core::Parsed ParseFixture(std::string_view name) { return Parse(Fixture(name), name, ""); }

// Turns a refusal into its text so that a test can compare it directly. Only ParseError is caught;
// any other exception leaves the helper and fails the test by itself. A parse that succeeds gives
// "no error", which then shows up in the failed comparison.
std::string ParseErrorOf(std::string data, std::string_view file_name) {
  try {
    Parse(std::move(data), file_name, "");
  } catch (const ParseError& e) {
    return e.what();
  }
  return "no error";
}

// Copies one row into strings, in column order, for use with matchers. The index is not checked,
// so callers assert the row count first.
std::vector<std::string> Cells(const core::Rows& rows, size_t i) {
  return std::vector<std::string>(rows.data[i].begin(), rows.data[i].end());
}

TEST(Parse, RaggedRowsArePaddedOrCut) {
  core::Parsed p = ParseFixture("ragged.csv");
  EXPECT_THAT(p.rows.cols, ElementsAre("a", "b", "c"));
  ASSERT_EQ(p.rows.Len(), 9u);
  EXPECT_THAT(Cells(p.rows, 0), ElementsAre("1", "2", ""));
  EXPECT_THAT(Cells(p.rows, 1), ElementsAre("1", "2", "3"));
  // One short and one long row are counted apart, yet both positions go into the one list
  // ragged_indexes. Those positions are zero-based among the kept data rows: neither the header
  // nor skipped blank rows count.
  EXPECT_EQ(p.ragged_short, 1);
  EXPECT_EQ(p.ragged_long, 1);
  EXPECT_THAT(p.ragged_indexes, ElementsAre(0, 1));
  EXPECT_EQ(p.skipped_blank_rows, 2);
  EXPECT_THAT(
      p.parse_warnings,
      ElementsAre(
          "1 row(s) had fewer values than the header has columns. They were padded with blanks, so "
          "values after the gap may be under the wrong heading.",
          "1 row(s) had more values than the header has columns. The extra values were dropped."));
  EXPECT_EQ(p.encoding, "utf-8");
  EXPECT_EQ(p.delimiter, ",");
  EXPECT_EQ(p.source_format, "delimited");
}

TEST(Parse, DuplicateHeadersKeepEveryColumn) {
  core::Parsed p = ParseFixture("duplicate_headers.csv");
  EXPECT_THAT(p.rows.cols, ElementsAre("x", "x_1", "x_1_1", "column_4", "amount", "amount_1"));
  EXPECT_THAT(Cells(p.rows, 0), ElementsAre("1", "2", "3", "4", "5", "6"));
  ASSERT_EQ(p.columns.size(), 6u);
  // original_name carries the same unique name as rows.cols, so the two can be matched by text.
  EXPECT_EQ(p.columns[2].original_name, "x_1_1");
  EXPECT_EQ(p.columns[2].suggested_name, "x_1_1");
  EXPECT_EQ(p.columns[2].duck_db_type, "BIGINT");
}

TEST(CleanHeader, NamesBlanksAndNumbersRepeats) {
  std::string_view a[] = {"a", " ", "a", "b"};
  EXPECT_THAT(CleanHeader(a), ElementsAre("a", "column_2", "a_1", "b"));
  // A generated name can collide with a real one. The second x takes x_1, so the literal x_1 that
  // follows is itself a repeat and becomes x_1_1.
  std::string_view b[] = {"x", "x", "x_1"};
  EXPECT_THAT(CleanHeader(b), ElementsAre("x", "x_1", "x_1_1"));
  // Names are trimmed before they are compared, so " amount " is the fourth use of amount and gets
  // the suffix _3.
  std::string_view c[] = {"amount", "amount", "amount", " amount "};
  EXPECT_THAT(CleanHeader(c), ElementsAre("amount", "amount_1", "amount_2", "amount_3"));
  // An export's name for a blank is a blank; dots beside words or a single dot are a name.
  std::string_view d[] = {"...1", "..2", "total...", ".5", "a...3", "...x"};
  EXPECT_THAT(CleanHeader(d),
              ElementsAre("column_1", "column_2", "total...", ".5", "a...3", "...x"));
}

TEST(Parse, DecimalCommasInASemicolonFile) {
  core::Parsed p = ParseFixture("semicolon_decimals.csv");
  EXPECT_EQ(p.delimiter, ";");
  EXPECT_THAT(p.rows.Column("Amount"), ElementsAre("1.5", "2.25", "3"));
  // The rows already hold the converted text: in 1.234,00 the point groups thousands and is
  // dropped, and the comma becomes the decimal point, giving 1234.00.
  EXPECT_THAT(p.rows.Column("Price"), ElementsAre("1234.00", "7.50", "3.25"));
  ASSERT_EQ(p.decimals.size(), 2u);
  EXPECT_EQ(p.decimals[0].column, "Amount");
  EXPECT_EQ(p.decimals[0].convention, "comma");
  // Three values but two rewrites: a whole number such as 3 reads the same under either convention
  // and is not counted.
  EXPECT_EQ(p.decimals[0].rewritten, 2);
  // The example prefers decimals that are not all zeros: 7,50 over 1.234,00.
  EXPECT_EQ(p.decimals[1].example, "7,50");
  EXPECT_EQ(p.decimals[1].example_read, "7.50");
  EXPECT_EQ(p.columns[1].duck_db_type, "DOUBLE");
}

TEST(Parse, LineBreaksInsideQuotesStayInTheCell) {
  core::Parsed p = ParseFixture("crlf_in_quotes.csv");
  ASSERT_EQ(p.rows.Len(), 2u);
  // Both bytes of the line break must survive in the cell, which also depends on the fixture being
  // read in binary mode.
  EXPECT_EQ(p.rows.Get(0, "note"), "line one\r\nline two");
  EXPECT_EQ(p.rows.Get(1, "note"), "say \"hi\"");
}

TEST(Parse, HeaderAfterTitleLines) {
  core::Parsed p = ParseFixture("title_rows.csv");
  // The index is zero-based, so 3 means that three rows stand above the header.
  EXPECT_EQ(p.header_row_index, 3);
  EXPECT_THAT(p.rows.cols, ElementsAre("Date", "Region", "Amount"));
  EXPECT_EQ(p.rows.Len(), 2u);
  EXPECT_EQ(p.columns[0].duck_db_type, "DATE");
  EXPECT_EQ(p.columns[2].duck_db_type, "BIGINT");
}

// A pivot's header over two rows, groups above their parts: each column is named by both, and
// the row of parts is no data row. Rows that only look alike (a first data row of figures under
// repeated names, parts that repeat within a group) keep the one header row.
TEST(Parse, HeaderOverTwoRowsNamesColumnsByBoth) {
  // first_row shows where the data was taken to start. If a second header row were wrongly
  // accepted or rejected, this would shift by one line even where the names happened to look
  // right.
  struct Case {
    std::string csv;
    std::vector<std::string> cols;
    std::vector<std::string> first_row;
  };
  // In the first case the group Sales over 2019 gives "Sales 2019", and a blank over Region gives
  // plain "Region". In the second the group is written once, so the blank after Sales belongs to
  // it and Q2 becomes "Sales Q2".
  const Case cases[] = {
      {",Sales,Sales,Cost,Cost\nRegion,2019,2020,2019,2020\nNorth,100,120,50,60\nSouth,2,3,4,5\n",
       {"Region", "Sales 2019", "Sales 2020", "Cost 2019", "Cost 2020"},
       {"North", "100", "120", "50", "60"}},
      {"Region,Sales,,Units,\n,Q1,Q2,Q1,Q2\nNorth,100,120,5,6\nSouth,2,3,4,5\n",
       {"Region", "Sales Q1", "Sales Q2", "Units Q1", "Units Q2"},
       {"North", "100", "120", "5", "6"}},
      // A column of its own is named once, in either row.
      {"Region,Sales,,Notes\n,Net,Gross,\nNorth,100,120,late\nSouth,2,3,ok\n",
       {"Region", "Sales Net", "Sales Gross", "Notes"},
       {"North", "100", "120", "late"}},
      // A blank header cell beside a name, over a first row of names: that row is data.
      {"First,Last,,Age,Score\nAnn,Lee,x,31,7\nBo,Ray,y,40,9\n",
       {"First", "Last", "column_3", "Age", "Score"},
       {"Ann", "Lee", "x", "31", "7"}},
      // Figures under repeated names are data.
      {"a,a,b,b\n1,2,3,4\n5,6,7,8\n", {"a", "a_1", "b", "b_1"}, {"1", "2", "3", "4"}},
      // Parts that repeat within a group name no column apart.
      {",Sales,Sales,Cost\nRegion,Net,Net,Net\nNorth,1,2,3\nSouth,4,5,6\n",
       {"Region", "Net", "Net_1", "Net_2"},
       {"North", "1", "2", "3"}},
      // One group over years is a group; one name over other names may be a title.
      {",Sales,,\nRegion,2019,2020,2021\nNorth,1,2,3\nSouth,4,5,6\n",
       {"Region", "Sales 2019", "Sales 2020", "Sales 2021"},
       {"North", "1", "2", "3"}},
      {",Quarterly report,,\nRegion,Sales,Cost,Units\nNorth,1,2,3\nSouth,4,5,6\n",
       {"Region", "Sales", "Cost", "Units"},
       {"North", "1", "2", "3"}},
      {"Sales report,,\nRegion,Sales,Cost\nNorth,1,2\nSouth,3,4\n",
       {"Region", "Sales", "Cost"},
       {"North", "1", "2"}},
      // No group spans two columns: one header row.
      {"Region,Sales,Cost\nNorth,1,2\nSouth,3,4\n",
       {"Region", "Sales", "Cost"},
       {"North", "1", "2"}},
  };
  for (const Case& c : cases) {
    // The cases share the same assertion lines, so the trace is what tells which text failed.
    SCOPED_TRACE(c.csv);
    core::Parsed p = Parse(c.csv, "pivot.csv", "");
    EXPECT_EQ(p.rows.cols, c.cols);
    ASSERT_GT(p.rows.Len(), 0u);
    EXPECT_EQ(Cells(p.rows, 0), c.first_row);
  }
}

TEST(Parse, BlankLinesAboveTheHeaderLoseNoColumns) {
  // Twenty line feeds make twenty blank rows, which are still counted: the header lands on index
  // 20. A ragged_long of 0 confirms that no row was cut to a narrower width.
  core::Parsed p = Parse(std::string(20, '\n') + "a,b\n1,2\n3,4\n", "padded.csv", "");
  EXPECT_EQ(p.header_row_index, 20);
  EXPECT_THAT(p.rows.cols, ElementsAre("a", "b"));
  ASSERT_EQ(p.rows.Len(), 2u);
  EXPECT_THAT(Cells(p.rows, 1), ElementsAre("3", "4"));
  EXPECT_EQ(p.ragged_long, 0);
}

TEST(Parse, Encodings) {
  // A detector that cannot place the file: the Windows-1252 fallback.
  EncodingDetector undecided = DefaultEncodingDetector();
  undecided.detect = [](std::string_view) { return DetectedEncoding{}; };
  SetEncodingDetector(undecided);
  core::Parsed latin = ParseFixture("windows1252.csv");
  // The detector is shared state, not an argument of Parse, so it is put back straight after the
  // one parse that needs it. Otherwise the checks below and later tests would run with the
  // undecided one.
  SetEncodingDetector(DefaultEncodingDetector());
  EXPECT_EQ(latin.encoding, "windows-1252 (best-effort guess)");
  EXPECT_EQ(latin.rows.Get(0, "name"), "Jos\u00e9");
  EXPECT_EQ(latin.rows.Get(0, "city"), "M\u00fcnchen");
  // Windows-1252 leaves a few byte values undefined. Such a byte becomes the replacement character
  // and the file still loads.
  EXPECT_EQ(latin.rows.Get(1, "name"), "A\uFFFD");

  core::Parsed bom = ParseFixture("bom.csv");
  EXPECT_EQ(bom.encoding, "utf-8-sig");
  // The mark is reported through the encoding name only; left in the text, it would become part of
  // the first column name and "id" would not match.
  EXPECT_THAT(bom.rows.cols, ElementsAre("id", "name"));
  EXPECT_EQ(bom.rows.Get(0, "name"), "\u00e9t\u00e9");

  // A byte-order mark in front of bytes that are not UTF-8 is refused, not
  // loaded as mistranslated text.
  EXPECT_EQ(ParseErrorOf("\xEF\xBB\xBFid\nJos\xE9\n", "x.csv"),
            "The file's text looks like UTF-8, but parts of it are not valid in that encoding. "
            "Save the file again "
            "as UTF-8 and upload it.");
}

TEST(Parse, MissingWordsAndDuplicates) {
  core::Parsed p = ParseFixture("missing_and_duplicates.csv");
  // Tokens are counted per column and by exact spelling, so N/A and n/a have separate entries.
  // Comparing the serialized text pins the order of the keys as well.
  EXPECT_EQ(p.missing_tokens.MarshalJson(), R"({"status":{"N/A":2,"n/a":1}})");
  EXPECT_EQ(p.duplicates.dump(), R"({"exact":1,"near":0,"key":{"column":"id","distinct":3}})");
  EXPECT_EQ(p.parse_warnings.back(),
            "1 row(s) are exact duplicates of an earlier row. They are kept -- a repeated order "
            "line can be real -- "
            "but any count will include them.");
}

// The cases stop at different points. Whitespace alone counts as empty, a lone byte-order mark is
// not empty but yields no rows, and a header followed only by blank rows has nothing to load.
TEST(Parse, Refusals) {
  struct Case {
    std::string data;
    std::string_view file_name, want;
  } cases[] = {
      {" \r\n\t ", "a.csv", "The uploaded file is empty or contains no readable data."},
      {"", "a.csv", "The uploaded file is empty or contains no readable data."},
      {"\xEF\xBB\xBF", "a.csv", "No rows found in the file."},
      {"a,b\n\n \n", "a.csv", "No data rows found after the header -- nothing to ingest."},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseErrorOf(c.data, c.file_name), c.want) << c.data;
}

// Builds a header of 100 names, h0 to h99, over rows of a single cell. The text stays small while
// the table, once padded, is 100 cells wide.
std::string BudgetFile(int rows) {
  std::string data;
  for (int i = 0; i < 100; ++i) data += (i > 0 ? ",h" : "h") + std::to_string(i);
  data += "\n";
  for (int i = 0; i < rows; ++i) data += "1\n";
  return data;
}

TEST(Parse, CellBudget) {
  // The budget counts padded data rows and leaves the header out. 41,944 rows of 100 cells are
  // 4,194,400, above the limit of 4,194,304, while 41,943 rows are 4,194,300 and fit.
  EXPECT_EQ(ParseErrorOf(BudgetFile(41944), "wide.csv"),
            "This file is too large to read: it unfolds into more than 4,194,304 cells (rows "
            "\u00d7 columns). "
            "Remove empty rows and columns, or split it into smaller files.");
  core::Parsed fits = Parse(BudgetFile(41943), "wide.csv", "");
  EXPECT_EQ(fits.rows.Len(), 41943u);
  EXPECT_EQ(fits.ragged_short, 41943);
}

// The column limit is the reader's own refusal, a sentence for the user, also
// when only a data row is too wide.
TEST(Parse, TooManyColumnsIsRefused) {
  std::string header = "c0";
  // Together with c0 this makes 4,097 names.
  for (int i = 1; i < 4097; ++i) header += ",c" + std::to_string(i);
  EXPECT_EQ(ParseErrorOf(header + "\n" + header + "\n", "wide.csv"), kTooManyColumns);
  // The header here has two columns, so this row is merely ragged by width, yet it is refused and
  // not cut down to two cells.
  EXPECT_EQ(ParseErrorOf("a,b\n1,2\n" + header + "\n", "ragged.csv"), kTooManyColumns);
}

TEST(Parse, UnsureDelimiterWarns) {
  core::Parsed p = Parse("name\nalpha\nbeta\n", "list.txt", "");
  // The warning about the guessed delimiter comes first in the list, ahead of anything found later
  // in the data.
  EXPECT_EQ(p.parse_warnings.front(),
            "No delimiter split this file consistently. It was read using commas, which is a guess "
            "-- check the "
            "columns below before loading.");
}

TEST(Parse, TokenizerErrorsPassThrough) {
  try {
    Parse("a,b\n1," + std::string(200000, 'x') + "\n", "x.csv", "");
    FAIL();
  } catch (const ParseError&) {
    FAIL() << "a tokenizer failure is not a ParseError";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("field larger than field limit"));
  }
}

TEST(Parse, FirstRowOfDataIsKeptAsData) {
  core::Parsed p = Parse("1.5,20\n2.5,30\n3.5,40\n4.5,50\n", "x.csv", "");
  EXPECT_THAT(p.rows.cols, ElementsAre("column_1", "column_2"));
  ASSERT_EQ(p.rows.Len(), 4u);
  EXPECT_THAT(Cells(p.rows, 0), ElementsAre("1.5", "20"));
  // An index of -1 means that no row served as the header. The first line stays in the data, which
  // is why four rows are expected, and the columns are named by position.
  EXPECT_EQ(p.header_row_index, -1);
  EXPECT_EQ(p.columns[0].duck_db_type, "DOUBLE");
  EXPECT_EQ(p.columns[1].duck_db_type, "BIGINT");
  ASSERT_FALSE(p.parse_warnings.empty());
  EXPECT_THAT(p.parse_warnings.front(), ::testing::HasSubstr("read as data, not as column names"));
  // A header of names stays a header.
  core::Parsed named = Parse("price,qty\n1.5,20\n2.5,30\n", "x.csv", "");
  EXPECT_THAT(named.rows.cols, ElementsAre("price", "qty"));
  EXPECT_EQ(named.rows.Len(), 2u);
}

TEST(Parse, TableBelowLinesOfAnotherDelimiter) {
  // Commas are a tempting wrong answer: each title line and each data row (through 12,5) holds
  // exactly one, so they split all lines but the header into two. The semicolon must still win.
  std::string text =
      "Report: sales, all regions\nGenerated: 2024-03-07, 14:05\nSource: shop, web\n"
      "date;region;amount\n";
  for (int i = 0; i < 30; ++i) text += "2024-01-" + std::to_string(10 + i % 20) + ";North;12,5\n";
  core::Parsed p = Parse(text, "x.csv", "");
  EXPECT_EQ(p.delimiter, ";");
  EXPECT_THAT(p.rows.cols, ElementsAre("date", "region", "amount"));
  EXPECT_EQ(p.rows.Len(), 30u);
}

TEST(Parse, TableBelowManyLinesOfNotes) {
  std::string text;
  // Seven lines with one comma each come before the semicolon table, so a look at just the first
  // few lines would settle on the comma. The header is then row 7, counted from zero.
  for (int i = 1; i <= 7; ++i) text += "Note " + std::to_string(i) + ", read before use\n";
  text += "x;y;z\n";
  for (int i = 0; i < 30; ++i) text += std::to_string(i) + ";2;3\n";
  core::Parsed p = Parse(text, "x.csv", "");
  EXPECT_EQ(p.delimiter, ";");
  EXPECT_EQ(p.header_row_index, 7);
  EXPECT_THAT(p.rows.cols, ElementsAre("x", "y", "z"));
  EXPECT_EQ(p.rows.Len(), 30u);
  EXPECT_EQ(p.ragged_long, 0);
}

TEST(Parse, IsoDateTimesKeepTheirTime) {
  core::Parsed p = Parse("at,n\n2024-03-07 14:05:09,1\n2024-03-08 09:00:00,2\n", "x.csv", "");
  EXPECT_EQ(p.columns[0].duck_db_type, "TIMESTAMP");
  // The type keeps the time of day, while value_kind puts timestamps in the same group as plain
  // dates.
  EXPECT_EQ(p.columns[0].value_kind, "date");
}

TEST(Parse, CarriageReturns) {
  // Lines ended by CR alone are lines; a CR inside a field is kept in it.
  core::Parsed cr_only = Parse("a,b\r1,2\r3,4\r", "x.csv", "");
  EXPECT_THAT(cr_only.rows.cols, ElementsAre("a", "b"));
  ASSERT_EQ(cr_only.rows.Len(), 2u);
  EXPECT_THAT(Cells(cr_only.rows, 1), ElementsAre("3", "4"));
  // Here CR LF ends the lines, so the lone CR between x and y is content. Treating it as a line
  // end would give four rows and push 4,5 out of place.
  core::Parsed stray = Parse("a,b\r\n1,2\r\n3,x\ry\r\n4,5\r\n", "x.csv", "");
  ASSERT_EQ(stray.rows.Len(), 3u);
  EXPECT_THAT(Cells(stray.rows, 1), ElementsAre("3", "x\ry"));
  EXPECT_THAT(Cells(stray.rows, 2), ElementsAre("4", "5"));
}

// Keeps the stage names in the order they are announced. Each is copied into a string, since the
// view passed in need not outlive the call.
class RecordingProgress : public core::Progress {
 public:
  void LockIn() override {}
  void Stage(std::string_view name, int64_t) override { stages.emplace_back(name); }
  void Update(int64_t, std::string_view) override {}
  std::vector<std::string> stages;
};

TEST(Parse, AnnouncesStages) {
  RecordingProgress progress;
  Parse("a\n1\n", "x.csv", "", &progress);
  EXPECT_THAT(progress.stages, ElementsAre("read", "rows", "types", "quality"));
}

// Throws from Stage when the named stage begins, which lets a test stop the parse at a chosen
// point.
class StopAt : public core::Progress {
 public:
  explicit StopAt(std::string stage) : stage_(std::move(stage)) {}
  void LockIn() override {}
  void Stage(std::string_view name, int64_t) override {
    if (name == stage_) throw std::runtime_error("stopped at " + stage_);
  }
  void Update(int64_t, std::string_view) override {}

 private:
  std::string stage_;
};

TEST(Parse, AHookThatFailsStopsTheParse) {
  // These are the stages that AnnouncesStages expects, so a new stage belongs in both lists. The
  // hook's own message must arrive unchanged, which shows that Parse neither swallows nor rewords
  // it.
  for (std::string stage : {"read", "rows", "types", "quality"}) {
    StopAt hook(stage);
    try {
      Parse("a,b\n1,2\n", "x.csv", "", &hook);
      FAIL() << stage;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "stopped at " + stage);
    }
  }
}

TEST(Parse, RegisteredFormatReaders) {
  // The reader ignores the bytes it is given and returns a fixed table, so the test covers only
  // what Parse does with a reader's result. The name "parquet" matches the format that the .pq
  // extension selects.
  RegisterFormatReader(
      "parquet",
      [](std::string_view, std::string_view, const Context&) {
        Read read;
        // A reader delivers the column names as the first row, and the data rows follow.
        read.rows.AddRowViews(std::vector<std::string_view>{"amount", "label"});
        read.rows.AddRow();
        read.rows.AddCell("1.234");
        read.rows.AddCell("2024-01-01");
        read.native_types.emplace();
        read.native_types->Set("amount", "DECIMAL(18,2)");
        read.native_types->Set("label", "VARCHAR");
        return read;
      },
      nullptr);
  core::Parsed p = Parse("PAR1", "t.pq", "");
  EXPECT_EQ(p.source_format, "parquet");
  EXPECT_EQ(p.delimiter, "columnar");
  EXPECT_EQ(p.encoding, "utf-8");
  // Column types follow the values, not the declared types: label is declared VARCHAR but holds a
  // date and becomes DATE. The declared types stay available in native_types, and 1.234 goes
  // through without a decimal decision.
  EXPECT_EQ(p.columns[0].duck_db_type, "DOUBLE");
  EXPECT_EQ(p.columns[1].duck_db_type, "DATE");
  EXPECT_TRUE(p.decimals.empty());
  ASSERT_TRUE(p.native_types.has_value());
  EXPECT_EQ(p.native_types->at("amount"), "DECIMAL(18,2)");
}

TEST(Parse, LargeFileReadOnSeveralThreads) {
  // Large enough to be read in pieces and laid out in batches.
  std::string data = "id,name,amount\n";
  int64_t expected_rows = 0;
  // Grows the text past 9 MiB. Each row holds a quoted line feed, so a cut made at a line feed may
  // fall inside a field, and each thousandth line is blank, so row positions drift away from the
  // ids.
  for (int i = 0; data.size() < (9 << 20); ++i) {
    if (i % 1000 == 999) {
      data += "\n";  // a blank row
      continue;
    }
    data += std::to_string(i) + ",\"name " + std::to_string(i) + "\nsecond line\"," +
            std::to_string(i % 97) + "\n";
    ++expected_rows;
  }
  data += "last,row\n";
  ++expected_rows;
  core::Parsed p = Parse(std::move(data), "big.csv", "");
  ASSERT_EQ(static_cast<int64_t>(p.rows.Len()), expected_rows);
  EXPECT_EQ(p.rows.Get(0, "name"), "name 0\nsecond line");
  EXPECT_EQ(p.rows.Get(998, "id"), "998");
  // Id 999 was replaced by a blank line, so row 999 holds id 1000. Positions must therefore count
  // kept rows across all pieces.
  EXPECT_EQ(p.rows.Get(999, "id"), "1000");
  EXPECT_EQ(p.rows.Get(p.rows.Len() - 1, "id"), "last");
  EXPECT_EQ(p.rows.Get(p.rows.Len() - 1, "amount"), "");
  EXPECT_EQ(p.ragged_short, 1);
  // The last line has two of three cells, so the one ragged index is the final row. It comes out
  // right only if the rows of all earlier pieces are added to it.
  EXPECT_THAT(p.ragged_indexes, ElementsAre(expected_rows - 1));
  EXPECT_GT(p.skipped_blank_rows, 0);
  EXPECT_EQ(p.columns[2].duck_db_type, "BIGINT");
}

TEST(Parse, LargeFileMatchesItsPartsReadOnOneThread) {
  // A body of awkward rows, read alone (small: one thread, no batches) and
  // repeated into a file large enough for every side-by-side step. The large
  // read must be the small one repeated: the same cells in the same places,
  // the counts scaled, the same decisions.
  const std::string header = "\xEF\xBB\xBFid;name;amount;note\r\n";
  // The two rows with id 1 differ only in letter case, spacing and the spelling of n/a, which
  // makes them near duplicates; the two with id 2 are exact ones. The others bring a short row, a
  // long row, blank rows, doubled quotes and non-ASCII text.
  const std::string body =
      "1;\"Smith, Ann\";1,50;n/a\r\n"
      "2;\"two\r\nlines\";2,25;ok\r\n"
      "\r\n"
      "3;short\r\n"
      "4;\"say \"\"hi\"\"\";3,75;x;extra\r\n"
      "1;\"smith,  ANN\";1,50;N/A\r\n"
      "2;\"two\r\nlines\";2,25;ok\r\n"
      "6;null;-;7,5\r\n"
      "  ;  ;  ;  \r\n"
      "7;\xC3\xA9t\xC3\xA9;10,125;ok\r\n";
  const core::Parsed small = Parse(header + body, "small.csv", "");
  // The division rounds down, so one more repeat puts the body alone above 9 MiB.
  const size_t repeats = (9 << 20) / body.size() + 1;
  std::string data = header;
  data.reserve(header.size() + repeats * body.size());
  for (size_t r = 0; r < repeats; ++r) data += body;
  const core::Parsed large = Parse(std::move(data), "large.csv", "");
  const auto scale = static_cast<int64_t>(repeats);

  const size_t m = small.rows.Len();
  ASSERT_EQ(large.rows.Len(), repeats * m);
  ASSERT_EQ(large.rows.cols, small.rows.cols);
  for (size_t i = 0; i < large.rows.Len(); ++i) {
    ASSERT_EQ(Cells(large.rows, i), Cells(small.rows, i % m)) << "row " << i;
  }
  EXPECT_EQ(large.encoding, small.encoding);
  EXPECT_EQ(large.delimiter, ";");
  EXPECT_EQ(large.header_row_index, small.header_row_index);
  EXPECT_EQ(large.skipped_blank_rows, scale * small.skipped_blank_rows);
  EXPECT_EQ(large.ragged_short, scale * small.ragged_short);
  EXPECT_EQ(large.ragged_long, scale * small.ragged_long);
  std::vector<int64_t> ragged;
  for (int64_t r = 0; r < scale; ++r) {
    // Each repeat moves the indexes on by the rows of one body: with 8 rows per body, index 2
    // would appear again as 10, then 18.
    for (int64_t index : small.ragged_indexes)
      ragged.push_back(r * static_cast<int64_t>(m) + index);
  }
  EXPECT_EQ(large.ragged_indexes, ragged);

  ASSERT_EQ(large.decimals.size(), small.decimals.size());
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(small.decimals.empty());
  for (size_t k = 0; k < small.decimals.size(); ++k) {
    EXPECT_EQ(large.decimals[k].column, small.decimals[k].column);
    EXPECT_EQ(large.decimals[k].convention, small.decimals[k].convention);
    EXPECT_EQ(large.decimals[k].rewritten, scale * small.decimals[k].rewritten);
    EXPECT_EQ(large.decimals[k].example, small.decimals[k].example);
    EXPECT_EQ(large.decimals[k].example_read, small.decimals[k].example_read);
  }
  ASSERT_EQ(large.columns.size(), small.columns.size());
  for (size_t k = 0; k < small.columns.size(); ++k) {
    EXPECT_EQ(large.columns[k].duck_db_type, small.columns[k].duck_db_type) << k;
  }

  // Every token is counted once per repeat.
  nlohmann::ordered_json tokens = small.missing_tokens.ToValue();
  ASSERT_FALSE(tokens.empty());
  // The value is nested as column, then token, then count. Both loops take references, so the
  // expected counts are scaled in place.
  for (auto& column : tokens) {
    for (auto& count : column) count = count.get<int64_t>() * scale;
  }
  EXPECT_EQ(large.missing_tokens.ToValue(), tokens);
  // Each repeat's rows repeat the first one's; the near repeats are the
  // first body's alone.
  const auto small_exact = small.duplicates["exact"].get<int64_t>();
  // Only the first copy of each distinct row is not a duplicate. With 8 rows per body, 1 of them
  // an exact duplicate, and 3 repeats, that is 24 - (8 - 1) = 17.
  EXPECT_EQ(large.duplicates["exact"].get<int64_t>(),
            scale * static_cast<int64_t>(m) - (static_cast<int64_t>(m) - small_exact));
  EXPECT_EQ(large.duplicates["near"], small.duplicates["near"]);
  EXPECT_GT(small.duplicates["near"].get<int64_t>(), 0);
}

TEST(DecideDecimals, LongColumnsDecideAsWhenReadInTurn) {
  // Long enough to be tallied in runs of rows side by side; each column's
  // decision must be the one its values give read one after another.
  constexpr size_t kRowCount = 60000;
  // The fraction is one digit from 1 to 7, never zero or three digits long, so such a comma cannot
  // be a thousands mark. "1,250" in column 4 can be read both ways.
  auto value = [](size_t col, size_t i) -> std::string {
    const std::string comma = std::to_string(i % 900) + "," + std::to_string(i % 7 + 1);
    switch (col) {
      case 0:  // comma decimals throughout
        return comma;
      case 1:  // point decimals
        return std::to_string(i % 900) + "." + std::to_string(i % 7 + 1);
      case 2:  // comma decimals, the last 19 % words: still numbers enough
        // The two word columns sit on either side of the share of numbers needed: 81 % here is
        // enough, while 79 % in the next column is not. The words lie together at one end, so some
        // runs see nothing else and only the summed tallies give the right answer.
        return i < kRowCount * 81 / 100 ? comma : "word";
      case 3:  // words first, then numbers: too few numbers in all
        return i < kRowCount * 21 / 100 ? "word" : comma;
      case 4:  // thousands or decimals, the file cannot say
        return std::to_string(i % 9 + 1) + ",250";
      default:  // mostly blank, a few comma decimals late
        // The first value appears at row 30,009, so the examples must come from a late run
        // although the earlier ones found only blanks.
        return i % 10 == 9 && i > kRowCount / 2 ? comma : " ";
    }
  };
  constexpr size_t kColumns = 6;
  core::Rows rows({"c0", "c1", "c2", "c3", "c4", "c5"});
  std::vector<std::vector<std::string>> texts(kColumns);
  for (size_t col = 0; col < kColumns; ++col) {
    for (size_t i = 0; i < kRowCount; ++i) texts[col].push_back(value(col, i));
  }
  rows.data.resize(kRowCount);
  for (size_t i = 0; i < kRowCount; ++i) {
    for (size_t col = 0; col < kColumns; ++col) rows.data[i][col] = texts[col][i];
  }
  // The expected decisions come from one call per column over the original text, with the same
  // flags as the call on the rows, which rewrites the cells.
  std::vector<core::DecimalDecision> expected;
  for (size_t col = 0; col < kColumns; ++col) {
    std::vector<std::string_view> values(texts[col].begin(), texts[col].end());
    expected.push_back(DecideDecimals(values, true, false));
  }
  const std::vector<core::ColumnDecimals> got = DecideDecimals(rows, true, false, std::nullopt);
  // The result lists only columns with a convention, in column order. next walks that shorter
  // list, and the check after the loop makes sure that no extra entry is left over.
  size_t next = 0;
  for (size_t col = 0; col < kColumns; ++col) {
    SCOPED_TRACE(col);
    if (expected[col].convention.empty()) continue;
    ASSERT_LT(next, got.size());
    const core::ColumnDecimals& decided = got[next++];
    EXPECT_EQ(decided.column, rows.cols[col]);
    EXPECT_EQ(decided.convention, expected[col].convention);
    EXPECT_EQ(decided.comma, expected[col].comma);
    EXPECT_EQ(decided.point, expected[col].point);
    EXPECT_EQ(decided.ambiguous, expected[col].ambiguous);
    EXPECT_EQ(decided.comma_example, expected[col].comma_example);
    EXPECT_EQ(decided.ambiguous_example, expected[col].ambiguous_example);
  }
  EXPECT_EQ(next, got.size());
  EXPECT_EQ(expected[3].convention, "");
  // Row 1 of the first column was built as "1,2", so this confirms the rewrite in place; the
  // undecided column keeps its word.
  EXPECT_EQ(rows.data[1][0], "1.2");
  EXPECT_EQ(rows.data[1][3], "word");
}

TEST(DetectFormat, ByExtension) {
  // Letter case is ignored and an unknown or absent extension means delimited. A name that is only
  // a dot and letters has no extension, and a dot in a folder name does not count.
  struct Case {
    std::string_view name, want;
  } cases[] = {
      {"data.CSV", "delimited"},  {"data.txt", "delimited"}, {"data", "delimited"},
      {"data.json", "delimited"}, {"Book1.XLSX", "excel"},   {"old.xls", "excel_legacy"},
      {"t.pq", "parquet"},        {".xlsx", "delimited"},    {"dir.xlsx/data", "delimited"},
      {"a\\b.xlsm", "excel"},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectFormat(c.name), c.want) << c.name;
  EXPECT_EQ(SplitExt("report.CSV"), ".CSV");
  EXPECT_EQ(SplitExt("archive.tar.gz"), ".gz");
  EXPECT_EQ(SplitExt("..csv"), "");
  EXPECT_EQ(SplitExt("dir.old/data"), "");
  // Delimited text has no sheets to list, and ReadRows throws FormatError for it although Parse
  // accepts such a file.
  EXPECT_TRUE(ListSheets("a,b", "data.csv").empty());
  EXPECT_THROW(ReadRows("a,b", "data.csv", ""), FormatError);
}

}  // namespace
}  // namespace ks::files::readers
