// The SQL Server catalogue over recorded answers: schemas as parameters, tables and views the
// login may read, column types, keys in order, routines, distinct estimates and failures.
#include "live/connectors/mssql_catalog.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/errors.h"
#include "live/connectors/mssql.h"
#include "live/connectors/mssql_fake.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::MssqlFakeDriver;
using testing::MssqlScript;

constexpr char kTables[] = "sys.partitions";
constexpr char kColumns[] = "c.is_nullable";
constexpr char kPrimaryKeys[] = "sys.key_constraints";
constexpr char kForeignKeys[] = "sys.foreign_keys";
constexpr char kRoutines[] = "'FN', 'IF'";
constexpr char kEstimates[] = "dm_db_stats_histogram";

CannedResult Texts(size_t width, const std::vector<std::vector<DriverValue>>& rows) {
  CannedResult result;
  for (size_t i = 0; i < width; ++i) result.columns.push_back({"", "NVARCHAR"});
  result.rows = rows;
  return result;
}

// One table "orders" and one view "totals" the login may read; "secret" has rows in the later
// statements only, as for a table without SELECT.
class MssqlCatalogTest : public ::testing::Test {
 protected:
  MssqlCatalogTest() {
    script_->results["SELECT SCHEMA_NAME()"] = Texts(1, {{"dbo"}});
    script_->results[kTables] = {.columns = {{"", "NVARCHAR"},
                                             {"", "NVARCHAR"},
                                             {"", "CHAR"},
                                             {"", "NVARCHAR"},
                                             {"", "BIGINT"}},
                                 .rows = {{"dbo", "orders", "U ", "Customer orders", int64_t{1200}},
                                          {"dbo", "totals", "V ", "", int64_t{-1}}}};
    auto column = [](std::string table, std::string name, std::string type, int64_t length,
                     int64_t precision, int64_t scale, bool nullable) {
      return std::vector<DriverValue>{"dbo",     table, name,     type,         length,
                                      precision, scale, nullable, std::string()};
    };
    script_->results[kColumns] = {
        .columns = {{"", "NVARCHAR"},
                    {"", "NVARCHAR"},
                    {"", "NVARCHAR"},
                    {"", "NVARCHAR"},
                    {"", "SMALLINT"},
                    {"", "TINYINT"},
                    {"", "TINYINT"},
                    {"", "BIT"},
                    {"", "NVARCHAR"}},
        .rows = {column("orders", "id", "int", 4, 10, 0, false),
                 column("orders", "customer", "nvarchar", 100, 0, 0, true),
                 column("orders", "region", "char", 2, 0, 0, true),
                 column("orders", "line", "int", 4, 10, 0, false),
                 column("secret", "ssn", "varchar", 11, 0, 0, false),
                 column("totals", "total", "decimal", 9, 18, 2, true)}};
    script_->results[kPrimaryKeys] =
        Texts(3, {{"dbo", "orders", "id"}, {"dbo", "orders", "line"}, {"dbo", "secret", "ssn"}});
    script_->results[kForeignKeys] =
        Texts(7, {{"dbo", "orders", "fk_customer", "customer", "crm", "customers", "name"},
                  {"dbo", "orders", "fk_region", "region", "dbo", "regions", "code"},
                  {"dbo", "orders", "fk_region", "line", "dbo", "regions", "line"},
                  {"dbo", "secret", "fk_x", "ssn", "dbo", "people", "ssn"}});
    script_->results[kRoutines] = Texts(1, {{"load_orders"}, {"month_total"}});
    script_->results[kEstimates] = {
        .columns = {{"", "NVARCHAR"}, {"", "NVARCHAR"}, {"", "NVARCHAR"}, {"", "BIGINT"}},
        .rows = {{"dbo", "orders", "region", int64_t{12}}, {"dbo", "secret", "ssn", int64_t{99}}}};
  }

  Catalog Introspect(std::vector<std::string> schemas = {}) {
    Config cfg{.engine = "mssql", .host = "db", .user = "reader", .password = "pw"};
    cfg.schemas = std::move(schemas);
    return OpenMssqlOver(std::make_unique<MssqlFakeDriver>(script_), cfg)->Introspect(Context());
  }

  std::vector<std::string> Sent(std::string_view fragment) const {
    std::vector<std::string> out;
    std::copy_if(script_->statements.begin(), script_->statements.end(), std::back_inserter(out),
                 [&](const std::string& s) { return s.find(fragment) != s.npos; });
    return out;
  }

  std::shared_ptr<MssqlScript> script_ = std::make_shared<MssqlScript>();
};

TEST_F(MssqlCatalogTest, ReadsWhatTheLoginMayQuery) {
  const Catalog catalog = Introspect();
  ASSERT_EQ(catalog.tables.size(), 2u);
  const Table& orders = catalog.tables[0];
  EXPECT_EQ(orders.schema, "dbo");
  EXPECT_EQ(orders.name, "orders");
  EXPECT_EQ(orders.kind, "table");
  EXPECT_EQ(orders.comment, "Customer orders");
  EXPECT_EQ(orders.row_estimate, 1200);
  ASSERT_EQ(orders.columns.size(), 4u);
  EXPECT_EQ(orders.columns[1].name, "customer");
  EXPECT_EQ(orders.columns[1].data_type, "nvarchar(50)");
  EXPECT_TRUE(orders.columns[1].nullable);
  EXPECT_FALSE(orders.columns[0].nullable);
  EXPECT_EQ(orders.primary_key, (std::vector<std::string>{"id", "line"}));

  const Table& totals = catalog.tables[1];
  EXPECT_EQ(totals.kind, "view");
  EXPECT_EQ(totals.row_estimate, -1);
  ASSERT_EQ(totals.columns.size(), 1u);
  EXPECT_EQ(totals.columns[0].data_type, "decimal(18,2)");

  EXPECT_EQ(catalog.routines, (std::vector<std::string>{"load_orders", "month_total"}));
  EXPECT_NE(catalog.fetched_at, absl::Time());
}

TEST_F(MssqlCatalogTest, ForeignKeysGroupByName) {
  const Table orders = Introspect().tables[0];
  ASSERT_EQ(orders.foreign_keys.size(), 2u);
  const ForeignKey& customer = orders.foreign_keys[0];
  EXPECT_EQ(customer.name, "fk_customer");
  EXPECT_EQ(customer.ref_schema, "crm");  // a schema that is not read
  EXPECT_EQ(customer.ref_table, "customers");
  const ForeignKey& region = orders.foreign_keys[1];
  EXPECT_EQ(region.name, "fk_region");
  EXPECT_EQ(region.columns, (std::vector<std::string>{"region", "line"}));
  EXPECT_EQ(region.ref_table, "regions");
  EXPECT_EQ(region.ref_columns, (std::vector<std::string>{"code", "line"}));
}

TEST_F(MssqlCatalogTest, SchemasGoAsParameters) {
  Introspect();
  EXPECT_EQ(Sent("SCHEMA_NAME()").size(), 1u);
  for (const char* fragment : {kTables, kColumns, kPrimaryKeys, kForeignKeys, kRoutines}) {
    const auto sent = Sent(fragment);
    ASSERT_EQ(sent.size(), 1u) << fragment;
    EXPECT_TRUE(absl::StrContains(sent[0], "IN (@p1)")) << sent[0];
    EXPECT_FALSE(absl::StrContains(sent[0], "'dbo'")) << sent[0];
  }
  script_->statements.clear();
  Introspect({"dbo", "sales"});
  EXPECT_TRUE(Sent("SCHEMA_NAME()").empty());
  EXPECT_TRUE(absl::StrContains(Sent(kTables).at(0), "IN (@p1, @p2)"));
  EXPECT_LE(script_->statements.size(), 7u);
}

TEST(MssqlInParamsTest, NumbersEachName) {
  const auto [one, one_args] = InParams({"dbo"});
  EXPECT_EQ(one, "@p1");
  EXPECT_EQ(one_args, (std::vector<std::string>{"dbo"}));
  const auto [two, two_args] = InParams({"dbo", "o'brien"});
  EXPECT_EQ(two, "@p1, @p2");
  EXPECT_EQ(two_args, (std::vector<std::string>{"dbo", "o'brien"}));
}

TEST(MssqlTypeTest, WritesTypes) {
  struct Case {
    std::string name;
    int64_t length, precision, scale;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"nvarchar", 100, 0, 0, "nvarchar(50)"},
      {"NCHAR", 20, 0, 0, "NCHAR(10)"},
      {"nvarchar", -1, 0, 0, "nvarchar(max)"},
      {"varbinary", -1, 0, 0, "varbinary(max)"},
      {"varchar", 20, 0, 0, "varchar(20)"},
      {"binary", 16, 0, 0, "binary(16)"},
      {"decimal", 9, 18, 2, "decimal(18,2)"},
      {"numeric", 5, 9, 0, "numeric(9,0)"},
      {"datetime2", 8, 27, 7, "datetime2(7)"},
      {"time", 5, 16, 7, "time(7)"},
      {"datetimeoffset", 10, 34, 3, "datetimeoffset(3)"},
      {"int", 4, 10, 0, "int"},
      {"geography", -1, 0, 0, "geography"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MssqlType(c.name, c.length, c.precision, c.scale), c.want) << c.name;
  }
}

TEST_F(MssqlCatalogTest, DistinctEstimatesFromStatistics) {
  const Catalog catalog = Introspect();
  const std::vector<Column>& columns = catalog.tables[0].columns;
  EXPECT_EQ(columns[2].name, "region");
  EXPECT_EQ(columns[2].distinct_estimate, 12);
  EXPECT_EQ(columns[0].distinct_estimate, -1);
}

TEST_F(MssqlCatalogTest, MissingHistogramFunctionLeavesEstimatesUnknown) {
  script_->failures[kEstimates] = std::make_exception_ptr(
      MssqlServerError("Invalid object name 'sys.dm_db_stats_histogram'.", 208));
  const Catalog catalog = Introspect();
  ASSERT_EQ(catalog.tables.size(), 2u);
  EXPECT_EQ(catalog.routines.size(), 2u);
  for (const Table& table : catalog.tables) {
    for (const Column& column : table.columns) EXPECT_EQ(column.distinct_estimate, -1);
  }
}

TEST_F(MssqlCatalogTest, CatalogueFailuresEndTheRead) {
  for (const char* fragment : {"SCHEMA_NAME()", kTables, kColumns, kForeignKeys, kRoutines}) {
    SCOPED_TRACE(fragment);
    script_->failures.clear();
    script_->failures[fragment] =
        std::make_exception_ptr(MssqlServerError("VIEW DEFINITION denied", 300));
    EXPECT_THROW(Introspect(), MssqlServerError);
  }
}

}  // namespace
}  // namespace ks::live::connectors
