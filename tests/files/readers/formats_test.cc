#include "files/formats/formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <string>

#include "base/files.h"
#include <duckdb.h>
#include "files/readers/errors.h"
#include "files/readers/parquet/parquet.h"
#include "files/readers/parse.h"
#include "support/temp_dir.h"

namespace ks::files::readers {
namespace {

using ::testing::ElementsAre;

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
  EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
  return ks::ReadFile(path);
}

TEST(RegisterFileFormats, WorkbooksReadThroughParse) {
  formats::RegisterFileFormats();
  ks::testing::TempDir dir;
  std::string bytes = MakeWorkbook((dir / "book.xlsx").string());
  core::Parsed p = Parse(bytes, "Book.XLSX", "");
  EXPECT_EQ(p.source_format, "excel");
  EXPECT_EQ(p.delimiter, "sheet");
  EXPECT_THAT(p.rows.cols, ElementsAre("Region", "Amount"));
  ASSERT_EQ(p.columns.size(), 2u);
  EXPECT_EQ(p.rows.Get(1, "Amount"), "7.5");
  EXPECT_EQ(p.columns[1].duck_db_type, "DOUBLE");
  auto sheets = ListSheets(bytes, "book.xlsx");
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

TEST(RegisterFileFormats, ParquetReadsThroughParse) {
  ks::testing::TempDir dir;
  parquet::UseTempDir((dir / "tmp").string());
  formats::RegisterFileFormats();
  const std::string path = (dir / "t.parquet").string();
  duckdb_database db;
  ASSERT_EQ(duckdb_open(nullptr, &db), DuckDBSuccess);
  duckdb_connection con;
  ASSERT_EQ(duckdb_connect(db, &con), DuckDBSuccess);
  duckdb_result result;
  std::string sql = "COPY (SELECT 1.25::DECIMAL(18,2) AS amount, '2024-01-05' AS day, 'x' AS label "
                    "UNION ALL SELECT 3.5, '2024-02-06', 'y') TO '" + path + "' (FORMAT PARQUET)";
  EXPECT_EQ(duckdb_query(con, sql.c_str(), &result), DuckDBSuccess);
  duckdb_destroy_result(&result);
  duckdb_disconnect(&con);
  duckdb_close(&db);

  core::Parsed p = Parse(ks::ReadFile(path), "t.pq", "");
  EXPECT_EQ(p.source_format, "parquet");
  EXPECT_EQ(p.delimiter, "columnar");
  EXPECT_THAT(p.rows.cols, ElementsAre("amount", "day", "label"));
  ASSERT_EQ(p.columns.size(), 3u);
  EXPECT_EQ(p.columns[0].duck_db_type, "DOUBLE");
  EXPECT_EQ(p.columns[1].duck_db_type, "DATE");
  EXPECT_EQ(p.columns[2].duck_db_type, "VARCHAR");
  ASSERT_TRUE(p.native_types.has_value());
  EXPECT_EQ(p.native_types->at("amount"), "DECIMAL(18,2)");
  EXPECT_TRUE(p.decimals.empty());
}

}  // namespace
}  // namespace ks::files::readers
