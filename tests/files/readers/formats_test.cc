/*
 * Reads real workbooks and Parquet files through the same Parse call that takes delimited text,
 * and checks the columns, types and errors that come out. The inputs are made on the spot with
 * libxlsxwriter and DuckDB, apart from one legacy workbook kept as a fixture. RegisterFileFormats
 * has to run before a test's first Parse, since it connects these formats to it; the Parquet tests
 * also point the reader at a temporary directory first.
 */
#include "files/formats/formats.h"

#include <duckdb.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <string>

#include "base/errors.h"
#include "base/files.h"
#include "files/readers/errors.h"
#include "files/readers/parquet/parquet.h"
#include "files/readers/parse.h"
#include "support/temp_dir.h"

namespace ks::files::readers {
namespace {

using ::testing::ElementsAre;

// Builds one sheet with a header and two rows, and a second sheet without cells, so that listing
// sheets can be told from reading data.
std::string MakeWorkbook(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sales");
  worksheet_write_string(sheet, 0, 0, "Region", nullptr);
  worksheet_write_string(sheet, 0, 1, "Amount", nullptr);
  worksheet_write_string(sheet, 1, 0, "North", nullptr);
  worksheet_write_number(sheet, 1, 1, 1200, nullptr);
  worksheet_write_string(sheet, 2, 0, "South", nullptr);
  worksheet_write_number(sheet, 2, 1, 7.5, nullptr);
  workbook_add_worksheet(book, "Empty");
  // Closing is what writes the file and frees the book, so the bytes can be read only after it.
  // EXPECT is used because ASSERT does not compile in a function that returns a value.
  EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
  return ks::ReadFile(path);
}

TEST(RegisterFileFormats, WorkbooksReadThroughParse) {
  formats::RegisterFileFormats();
  ks::testing::TempDir dir;
  std::string bytes = MakeWorkbook((dir / "book.xlsx").string());
  // The extension is in capitals here, and in the legacy test too, so choosing the reader must not
  // depend on its case.
  core::Parsed p = Parse(bytes, "Book.XLSX", "");
  EXPECT_EQ(p.source_format, "excel");
  EXPECT_EQ(p.delimiter, "sheet");
  EXPECT_THAT(p.rows.cols, ElementsAre("Region", "Amount"));
  ASSERT_EQ(p.columns.size(), 2u);
  EXPECT_EQ(p.rows.Get(1, "Amount"), "7.5");
  // One column holds 1200 and 7.5, and the fraction makes the whole column DOUBLE.
  EXPECT_EQ(p.columns[1].duck_db_type, "DOUBLE");
  auto sheets = ListSheets(bytes, "book.xlsx");
  // The sheet without cells is listed as well.
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0]["name"], "Sales");
  // A sheet that is not there, and bytes that are no workbook, come back as
  // ParseErrors for the user.
  EXPECT_THROW(Parse(bytes, "book.xlsx", "Missing"), ParseError);
  EXPECT_THROW(Parse("not a workbook", "book.xlsx", ""), ParseError);
}

TEST(RegisterFileFormats, LegacyWorkbooksReadThroughParse) {
  formats::RegisterFileFormats();
  std::string bytes = ks::ReadFile(std::string(KS_FIXTURES_DIR) + "/xls/office_biff8.xls");
  core::Parsed p = Parse(bytes, "old.XLS", "");
  EXPECT_EQ(p.source_format, "excel_legacy");
  EXPECT_EQ(p.delimiter, "sheet");
  EXPECT_GT(p.rows.Len(), 0u);
  EXPECT_FALSE(ListSheets(bytes, "old.xls").empty());
  EXPECT_THROW(Parse("not a workbook", "old.xls", ""), ParseError);
}

// The bytes of a Parquet file holding the result of `select`.
std::string ParquetOf(const ks::testing::TempDir& dir, const std::string& select) {
  // Each call writes the same file name in dir, so a second call replaces the first file.
  // Returning the bytes keeps earlier results usable.
  const std::string path = (dir / "t.parquet").string();
  duckdb_database db;
  // A null path opens a database in memory; the only file left behind is the one COPY writes.
  EXPECT_EQ(duckdb_open(nullptr, &db), DuckDBSuccess);
  duckdb_connection con;
  EXPECT_EQ(duckdb_connect(db, &con), DuckDBSuccess);
  duckdb_result result;
  std::string sql = "COPY (" + select + ") TO '" + path + "' (FORMAT PARQUET)";
  EXPECT_EQ(duckdb_query(con, sql.c_str(), &result), DuckDBSuccess);
  duckdb_destroy_result(&result);
  duckdb_disconnect(&con);
  duckdb_close(&db);
  return ks::ReadFile(path);
}

TEST(RegisterFileFormats, ParquetReadsThroughParse) {
  ks::testing::TempDir dir;
  // The directory lies inside the test's own TempDir, declared first so that it outlives the
  // parsing.
  parquet::UseTempDir((dir / "tmp").string());
  formats::RegisterFileFormats();
  core::Parsed p =
      Parse(ParquetOf(dir,
                      "SELECT 1.25::DECIMAL(18,2) AS amount, '2024-01-05' AS day, 'x' AS label "
                      "UNION ALL SELECT 3.5, '2024-02-06', 'y'"),
            "t.pq", "");
  EXPECT_EQ(p.source_format, "parquet");
  EXPECT_EQ(p.delimiter, "columnar");
  EXPECT_THAT(p.rows.cols, ElementsAre("amount", "day", "label"));
  ASSERT_EQ(p.columns.size(), 3u);
  EXPECT_EQ(p.columns[0].duck_db_type, "DOUBLE");
  // The file stores day as text, and the DATE comes from its values. For amount it is the other
  // way round: the column reads as DOUBLE, and its declared DECIMAL(18,2) survives in
  // native_types.
  EXPECT_EQ(p.columns[1].duck_db_type, "DATE");
  EXPECT_EQ(p.columns[2].duck_db_type, "VARCHAR");
  ASSERT_TRUE(p.native_types.has_value());
  EXPECT_EQ(p.native_types->at("amount"), "DECIMAL(18,2)");
  EXPECT_TRUE(p.decimals.empty());
}

TEST(RegisterFileFormats, ParquetKeepsEveryRowAndItsNativeKinds) {
  ks::testing::TempDir dir;
  parquet::UseTempDir((dir / "tmp").string());
  formats::RegisterFileFormats();
  // Rows of nothing but nulls are records too; and the column names are
  // names even when they look like data.
  core::Parsed p =
      Parse(ParquetOf(dir,
                      "SELECT * FROM (VALUES "
                      "(TIMESTAMP '2024-01-05 00:00:00', true, 1, 'a'), "
                      "(NULL, NULL, NULL, NULL), "
                      "(TIMESTAMP '2024-01-06 00:00:00', false, 2, 'b'), "
                      "(NULL, NULL, NULL, NULL)) AS t(\"2021\", \"2022\", \"2023\", \"2024\")"),
            "t.parquet", "");
  EXPECT_THAT(p.rows.cols, ElementsAre("2021", "2022", "2023", "2024"));
  // Names such as "2021" above a row of values could pass for data in a delimited file. Here the
  // schema supplies them, so the header is not guessed.
  EXPECT_EQ(p.header_row_index, 0);
  EXPECT_EQ(p.rows.Len(), 4u);
  // In this source a row of nulls is a record, so both null rows count towards the four and none
  // is skipped as blank.
  EXPECT_EQ(p.skipped_blank_rows, 0);
  ASSERT_EQ(p.columns.size(), 4u);
  // The timestamps fall on midnight, so their texts read as dates; the type
  // keeps the time of day all the same.
  EXPECT_EQ(p.columns[0].duck_db_type, "TIMESTAMP");
  // The kind follows how the values read and the type follows the file, so the two can differ for
  // one column.
  EXPECT_EQ(p.columns[0].value_kind, "date");
  EXPECT_EQ(p.columns[1].duck_db_type, "BOOLEAN");
  EXPECT_EQ(p.columns[1].value_kind, "boolean");
  EXPECT_EQ(p.columns[2].duck_db_type, "BIGINT");
  EXPECT_EQ(p.columns[2].value_kind, "integer");
  EXPECT_EQ(p.columns[3].duck_db_type, "VARCHAR");
  // A file of null rows alone is read, not refused.
  core::Parsed nulls =
      Parse(ParquetOf(dir, "SELECT NULL::INTEGER AS a, NULL::VARCHAR AS b FROM range(3)"),
            "n.parquet", "");
  EXPECT_EQ(nulls.rows.Len(), 3u);
}

TEST(RegisterFileFormats, UnreadableFilesReachTheUserInPlainWords) {
  ks::testing::TempDir dir;
  parquet::UseTempDir((dir / "tmp").string());
  formats::RegisterFileFormats();
  try {
    // The text begins and ends with PAR1, the mark at both ends of a Parquet file, so looking at
    // the marks alone would not refuse it; the failure has to come from reading what lies between.
    Parse("PAR1 this is no Parquet file PAR1", "t.parquet", "");
    ADD_FAILURE() << "read";
  } catch (const ParseError& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("This Parquet file could not be read"));
    // The reader's detail is still there for the log.
    EXPECT_NE(ks::RootMessage(e), e.what());
  }
}

}  // namespace
}  // namespace ks::files::readers
