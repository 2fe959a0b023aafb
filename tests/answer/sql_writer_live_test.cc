// Written SQL run on in-memory DuckDB and on the PostgreSQL and MariaDB test servers over one
// small table: each case must return the same expected rows on every engine, and hostile text
// in every literal position must stay a literal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/sql_dialect.h"
#include "answer/sql_engines.h"
#include "answer/sql_writer.h"
#include "base/errors.h"

namespace ks::answer {
namespace {

using testing::Rows;
using testing::TestEngine;

// The expected rows below are worked out from these eight sales. Amounts add up to 1305.75 and
// quantities to 19. By region the amounts are West 520, South 375.25, North 350.50, East 50, and
// 10 for the sale without a region. Sale 6 has no user, so a count of users gives 7 where a count
// of rows gives 8. Changing a value here means working out those results again.
constexpr char kRows[] =
    "INSERT INTO sales VALUES "
    "(1, 'North', 'Pune', 100.00, 1, DATE '2024-04-15', TRUE, 'ann'),"
    "(2, 'North', 'Delhi', 250.50, 2, DATE '2024-05-02', FALSE, 'bob'),"
    "(3, 'South', 'Chennai', 75.25, 3, DATE '2024-05-20', TRUE, 'ann'),"
    "(4, 'South', 'Chennai', 300.00, 1, DATE '2025-02-10', TRUE, 'cy'),"
    "(5, 'East', 'Kolkata', 50.00, 5, DATE '2024-06-30', FALSE, 'bob'),"
    "(6, 'West', 'Mumbai', 500.00, 2, DATE '2025-03-31', TRUE, NULL),"
    "(7, 'West', 'Pune', 20.00, 4, DATE '2024-01-05', TRUE, 'ann'),"
    "(8, NULL, 'Goa', 10.00, 1, DATE '2024-04-01', FALSE, 'cy')";

// Builds the table from scratch. The drop comes first because the database servers keep the table
// between runs, while an in-memory DuckDB has none yet. The INSERT names no columns, so its values
// must follow the column order of this CREATE.
void CreateSales(TestEngine& engine) {
  const SqlDialect dialect =
      SqlDialect::For(engine.Name(), engine.QuoteLeft(), engine.QuoteRight());
  engine.Exec("DROP TABLE IF EXISTS sales");
  // The column user is a reserved word and goes through the dialect's quoting. MariaDB is given
  // utf8mb4 explicitly so that the column can hold the curly and fullwidth quotes stored by the
  // hostile-value test.
  engine.Exec(
      "CREATE TABLE sales (sale_id INT, region VARCHAR(40), city VARCHAR(40), amount "
      "DECIMAL(12,2), qty INT, order_date DATE, active BOOLEAN, " +
      dialect.Quote("user") + " VARCHAR(400))" +
      (engine.Name() == "mysql" ? " DEFAULT CHARSET=utf8mb4" : ""));
  engine.Exec(kRows);
}

// Describes the sales table to the writer. The names and kinds must stay in step with CreateSales,
// since nothing here is read from the database. Column names are given bare, user included, which
// leaves all quoting to the writer.
Vocab SalesVocab(const TestEngine& engine) {
  Vocab vocab;
  vocab.dialect = {.engine = engine.Name(),
                   .quote_left = engine.QuoteLeft(),
                   .quote_right = engine.QuoteRight()};
  VTable table;
  table.ref = table.name = "sales";
  for (auto [name, kind] : std::vector<std::pair<std::string, std::string>>{{"sale_id", "number"},
                                                                            {"region", "text"},
                                                                            {"city", "text"},
                                                                            {"amount", "number"},
                                                                            {"qty", "number"},
                                                                            {"order_date", "date"},
                                                                            {"active", "bool"},
                                                                            {"user", "text"}}) {
    table.AddColumn({.name = name, .kind = kind});
  }
  vocab.AddTable(std::move(table));
  // The case that asks for measure_id 7 expects this expression over all sales: 1305.75 - 19 =
  // 1286.75.
  vocab.measures.push_back({.id = 7, .name = "net", .expression = "SUM(amount) - SUM(qty)"});
  return vocab;
}

// The financial year starts in April, so 2024-01-05 belongs to year 2023 and its fourth quarter,
// written "20234", while 2025-02-10 falls in "20244".
const Calendar kAprilYear{.fy_start = 4};

Measure Sum(std::string column) { return {.name = column, .column = column, .agg = "sum"}; }
Measure Count() { return {.name = "count", .column = "*", .agg = "count"}; }

// One request with the rows it must return on every engine. The cells are written the way
// NormalCell spells them: "520" rather than "520.00", and "NULL" for a missing value.
struct RowsCase {
  std::string name;
  Choices choices;
  // In the order the query must return them, unless any_order is set.
  Rows want;
  bool any_order = false;  // UNION ALL parts come back in no promised order
  Rows rest = {};          // the "Others" total, when the query carries one
};

// Some results worth tracing. The month case has a top of 1 yet expects three months, because a
// trend ignores its top; its period includes the start day and leaves out the end day, so April is
// 100 + 10 = 110. Amount per city is 1305.75 over 6 different cities, 217.625, and per unit
// 1305.75 / 19, 68.723684 at six decimals. With every operator at once, "UN" matches Pune whatever
// the case, and sales 1 and 7 pass the other filters.
std::vector<RowsCase> Cases() {
  return {
      {"top two regions with the rest",
       {.table = "sales",
        .measures = {Sum("amount")},
        .groupings = {{.column = "region"}},
        .top = Top{.n = 2},
        .output = "ranking"},
       {{"West", "520"}, {"South", "375.25"}},
       false,
       {{"1305.75"}}},
      // The sale without a region is smaller still, but it has no region to name.
      {"bottom region, among the sales that have one",
       {.table = "sales",
        .measures = {Sum("amount")},
        .groupings = {{.column = "region"}},
        .top = Top{.n = 1, .asc = true}},
       {{"East", "50"}},
       false,
       {{"1305.75"}}},
      // North, South and West have two sales each: all three are the top one.
      {"regions tied at the top",
       {.table = "sales",
        .measures = {Count()},
        .groupings = {{.column = "region"}},
        .top = Top{.n = 1},
        .output = "ranking"},
       {{"North", "2"}, {"South", "2"}, {"West", "2"}},
       false,
       {{"8"}}},
      {"months of a period, as a trend",
       {.table = "sales",
        .measures = {Sum("amount")},
        .groupings = {{.column = "order_date", .grain = "month"}},
        .date_column = "order_date",
        .period = Period{.start = "2024-04-01", .end = "2024-07-01"},
        .top = Top{.n = 1},
        .output = "trend"},
       {{"202404", "110"}, {"202405", "325.75"}, {"202406", "50"}}},
      {"financial quarters",
       {.table = "sales",
        .measures = {Count()},
        .groupings = {{.column = "order_date", .grain = "quarter"}},
        .output = "trend"},
       {{"20234", "1"}, {"20241", "5"}, {"20244", "2"}}},
      {"financial years",
       {.table = "sales",
        .measures = {Count()},
        .groupings = {{.column = "order_date", .grain = "fy"}},
        .output = "trend"},
       {{"2023", "1"}, {"2024", "7"}}},
      {"weeks named by their Monday",
       {.table = "sales",
        .measures = {Count()},
        .groupings = {{.column = "order_date", .grain = "week"}},
        .filters = {{.column = "sale_id", .op = "in", .values = {2, 3}}},
        .output = "trend"},
       {{"2024-04-29", "1"}, {"2024-05-20", "1"}}},
      {"days of the week, Monday first",
       {.table = "sales",
        .measures = {Count()},
        .groupings = {{.column = "order_date", .grain = "weekday"}},
        .output = "trend"},
       {{"1", "5"}, {"4", "1"}, {"5", "1"}, {"7", "1"}}},
      // April 2024 and April 2025 would be one month of the year; here only 2024 has Aprils.
      {"months of the year, January first",
       {.table = "sales",
        .measures = {Count()},
        .groupings = {{.column = "order_date", .grain = "month_of_year"}},
        .output = "trend"},
       {{"1", "1"}, {"2", "1"}, {"3", "1"}, {"4", "2"}, {"5", "2"}, {"6", "1"}}},
      {"days and years",
       {.table = "sales",
        .measures = {Count()},
        .groupings = {{.column = "order_date", .grain = "year"},
                      {.column = "order_date", .grain = "day"}},
        .filters = {{.column = "sale_id", .op = "=", .values = {4}}},
        .output = "trend"},
       {{"2025", "2025-02-10", "1"}}},
      {"distinct list sorted descending with a top",
       {.table = "sales",
        .columns = {"city", "user"},
        .sort = Sort{.column = "City", .desc = true},
        .top = Top{.n = 3},
        .output = "list"},
       {{"Pune", "ann"}, {"Mumbai", "NULL"}, {"Kolkata", "bob"}}},
      {"comparison of two periods",
       {.table = "sales",
        .measures = {Sum("amount")},
        .date_column = "order_date",
        .period = Period{.start = "2025-01-01", .end = "2025-04-01"},
        .compare = Period{.start = "2024-01-01", .end = "2024-04-01"},
        .output = "comparison"},
       {{"current", "800"}, {"previous", "20"}},
       true},
      {"share of a part",
       {.table = "sales",
        .measures = {Count()},
        .share_of = {{.column = "region", .op = "=", .values = {"North"}}},
        .output = "share"},
       {{"part", "2"}, {"whole", "8"}},
       true},
      {"per and over divisors, averages, distinct counts",
       {.table = "sales",
        .measures = {{.name = "per city", .column = "amount", .agg = "sum", .per = "city"},
                     {.name = "per unit", .column = "amount", .agg = "sum", .over = "qty"},
                     {.name = "avg", .column = "amount", .agg = "avg"},
                     {.name = "users", .column = "user", .agg = "count_distinct"},
                     {.name = "least", .column = "qty", .agg = "min"},
                     {.name = "most", .column = "qty", .agg = "max"},
                     {.name = "named", .column = "user", .agg = "count"},
                     {.measure_id = 7}},
        .output = "number"},
       {{"217.625", "68.723684", "163.21875", "3", "1", "5", "7", "1286.75"}}},
      {"a reserved column name as grouping",
       {.table = "sales", .measures = {Count()}, .groupings = {{.column = "user"}}},
       {{"ann", "3"}, {"bob", "2"}, {"cy", "2"}, {"NULL", "1"}}},
      {"filters of every operator",
       {.table = "sales",
        .measures = {Count()},
        .filters = {{.column = "city", .op = "contains", .values = {"UN"}},
                    {.column = "region", .op = "not_null"},
                    {.column = "region", .op = "!=", .values = {"East"}},
                    {.column = "region", .op = "not_in", .values = {"South", "East"}},
                    {.column = "qty", .op = "between", .values = {1, 4}},
                    {.column = "amount", .op = ">", .values = {10.5}},
                    {.column = "active", .op = "=", .values = {true}},
                    {.column = "order_date", .op = ">=", .values = {"2024-01-01"}}},
        .output = "number"},
       {{"2"}}},
      {"starts with, is null, dates as filters",
       {.table = "sales",
        .measures = {Count()},
        .filters = {{.column = "city", .op = "starts_with", .values = {"g"}},
                    {.column = "region", .op = "is_null"},
                    {.column = "order_date", .op = "<", .values = {"2024-04-02"}}},
        .output = "number"},
       {{"1"}}},
      {"a period with a start only",
       {.table = "sales",
        .measures = {Count()},
        .date_column = "order_date",
        .period = Period{.start = "2025-01-01"},
        .output = "number"},
       {{"2"}}},
  };
}

// Runs the whole table of cases on one engine: each request is turned into SQL, executed, and its
// rows compared with the expected ones. The table is created once, as the generated queries only
// read it.
void RunCases(TestEngine& engine) {
  CreateSales(engine);
  const Vocab vocab = SalesVocab(engine);
  for (const RowsCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Query query = Generate(c.choices, vocab, kAprilYear);
    // A second trace, so that a failure shows the statement as well as the case name.
    SCOPED_TRACE(query.sql);
    Rows got = engine.Query(query.sql);
    Rows want = c.want;
    if (c.any_order) {
      // Both sides are sorted, since the expected rows are listed in reading order, which need not
      // be sorted order.
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(got, want);
    // Checks that a total for "Others" is present exactly when the case lists one. As an ASSERT it
    // leaves the function on a mismatch, so the cases after it are not run.
    ASSERT_EQ(query.rest != nullptr, !c.rest.empty());
    if (query.rest) {
      // The total covers all the sales, not just the groups left out: for the top two regions it
      // is 1305.75, with the shown 520 and 375.25 and the sale without a region included.
      EXPECT_EQ(engine.Query(query.rest->sql), c.rest);
    }
  }
}

// The median is a plain aggregate where the engine has one; elsewhere the writer refuses it.
void RunMedian(TestEngine& engine, bool available) {
  CreateSales(engine);
  const Vocab vocab = SalesVocab(engine);
  // Both regions have two sales, so the median lies halfway between them: West (500 + 20) / 2 =
  // 260 and North (100 + 250.50) / 2 = 175.25. An engine that picked one of the two values instead
  // would fail.
  const Choices choices{.table = "sales",
                        .measures = {{.name = "median", .column = "amount", .agg = "median"}},
                        .groupings = {{.column = "region"}},
                        .filters = {{.column = "region", .op = "in", .values = {"North", "West"}}},
                        .output = "ranking"};
  if (!available) {
    // The refusal comes from Generate itself, before any SQL reaches the server.
    EXPECT_THROW(Generate(choices, vocab, kAprilYear), InvalidArgument);
    return;
  }
  const Query query = Generate(choices, vocab, kAprilYear);
  EXPECT_EQ(engine.Query(query.sql), (Rows{{"West", "260"}, {"North", "175.25"}})) << query.sql;
}

// The temporary pointer lives until the end of the full expression, so the connection stays open
// for the whole call. Inside ks::answer the name testing means the project's own namespace, not
// GoogleTest's.
TEST(WrittenSql, MedianOnDuckDB) { RunMedian(*testing::OpenDuckDB(), true); }
TEST(WrittenSql, MedianOnPostgres) { RunMedian(*testing::OpenPostgres(), true); }
TEST(WrittenSql, MedianRefusedOnMariaDB) { RunMedian(*testing::OpenMariaDB(), false); }

TEST(WrittenSql, RowsOnDuckDB) { RunCases(*testing::OpenDuckDB()); }
TEST(WrittenSql, RowsOnPostgres) { RunCases(*testing::OpenPostgres()); }
TEST(WrittenSql, RowsOnMariaDB) { RunCases(*testing::OpenMariaDB()); }

// Columns named with words that some engine keeps for itself: every statement must still run.
// Each name is quoted in the CREATE, so the table exists on every engine; the writer must quote
// them as well.
void CreateKeywordTable(TestEngine& engine) {
  const SqlDialect dialect =
      SqlDialect::For(engine.Name(), engine.QuoteLeft(), engine.QuoteRight());
  // Keeps the statements below readable while sending each name, the table's included, through the
  // engine's own quoting.
  const auto q = [&](std::string_view name) { return dialect.Quote(name); };
  engine.Exec("DROP TABLE IF EXISTS " + q("order"));
  engine.Exec("CREATE TABLE " + q("order") + " (" + q("group") + " VARCHAR(20), " + q("binary") +
              " VARCHAR(20), " + q("key") + " INT, " + q("window") + " INT, " + q("time") +
              " DATE, " + q("position") + " INT, " + q("qualify") + " INT)");
  // Values follow the column order of the CREATE: group, binary, key, window, time, position,
  // qualify. The window values add up to 30 for group a and 5 for group b.
  engine.Exec("INSERT INTO " + q("order") +
              " VALUES ('a', 'x', 1, 10, DATE '2024-01-05', 3, 1),"
              "('a', 'y', 2, 20, DATE '2024-02-05', 1, 1),"
              "('b', 'x', 3, 5, DATE '2024-02-09', 2, 0)");
}

// Describes the keyword table with bare names. A name that reaches the SQL unquoted has to come
// from the writer, because nothing here adds quotes. Names and kinds must match
// CreateKeywordTable.
Vocab KeywordVocab(const TestEngine& engine) {
  Vocab vocab;
  vocab.dialect = {.engine = engine.Name(),
                   .quote_left = engine.QuoteLeft(),
                   .quote_right = engine.QuoteRight()};
  VTable table;
  table.ref = table.name = "order";
  for (auto [name, kind] :
       std::vector<std::pair<std::string, std::string>>{{"group", "text"},
                                                        {"binary", "text"},
                                                        {"key", "number"},
                                                        {"window", "number"},
                                                        {"time", "date"},
                                                        {"position", "number"},
                                                        {"qualify", "number"}}) {
    table.AddColumn({.name = name, .kind = kind});
  }
  vocab.AddTable(std::move(table));
  return vocab;
}

// Puts keyword columns into each place a statement can name them: measure, grouping, filter, sort,
// list and date period. An engine that reserves one of the words rejects the statement if its
// quotes are missing, so running it is already part of the check.
void RunKeywordColumns(TestEngine& engine) {
  CreateKeywordTable(engine);
  const Vocab vocab = KeywordVocab(engine);
  // Group a leads with 10 + 20 = 30, and the total over all rows is 35. Only the first two rows
  // have qualify 1, with x and y in binary, hence 2 kinds. The period ends before 2024-03-01 and
  // so keeps both February rows.
  const std::vector<RowsCase> cases = {
      {"a keyword column summed by a keyword grouping",
       {.table = "order",
        .measures = {Sum("window")},
        .groupings = {{.column = "group"}},
        .top = Top{.n = 1},
        .output = "ranking"},
       {{"a", "30"}},
       false,
       {{"35"}}},
      {"a distinct count filtered on keyword columns",
       {.table = "order",
        .measures = {{.name = "kinds", .column = "binary", .agg = "count_distinct"}},
        .filters = {{.column = "qualify", .op = "=", .values = {1}},
                    {.column = "position", .op = ">", .values = {0}}},
        .output = "number"},
       {{"2"}}},
      {"a list sorted by a keyword column",
       {.table = "order",
        .columns = {"key", "group"},
        .sort = Sort{.column = "key", .desc = true},
        .output = "list"},
       {{"3", "b"}, {"2", "a"}, {"1", "a"}}},
      {"months of a keyword date column",
       {.table = "order",
        .measures = {Count()},
        .groupings = {{.column = "time", .grain = "month"}},
        .date_column = "time",
        .period = Period{.start = "2024-01-01", .end = "2024-03-01"},
        .output = "trend"},
       {{"202401", "1"}, {"202402", "2"}}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Query query = Generate(c.choices, vocab, kAprilYear);
    SCOPED_TRACE(query.sql);
    // Compared without sorting, since each of these results is either a single row or has an order
    // set by the query.
    EXPECT_EQ(engine.Query(query.sql), c.want);
    if (query.rest) {
      EXPECT_EQ(engine.Query(query.rest->sql), c.rest);
    }
  }
}

TEST(WrittenSql, KeywordColumnsOnDuckDB) { RunKeywordColumns(*testing::OpenDuckDB()); }
TEST(WrittenSql, KeywordColumnsOnPostgres) { RunKeywordColumns(*testing::OpenPostgres()); }
TEST(WrittenSql, KeywordColumnsOnMariaDB) { RunKeywordColumns(*testing::OpenMariaDB()); }

// Each text tries a different way to end a literal early or change its meaning: plain and doubled
// quotes, a backslash before a quote, comment marks, dollar quotes, escape strings, Unicode
// characters that look like an apostrophe, LIKE wildcards and identifier quotes. The last one is
// built with its length of 15, because a plain C string would stop at the NUL byte and leave just
// "nul".
const std::vector<std::string>& HostileValues() {
  static const std::vector<std::string> kValues = {
      "it's",
      "'",
      "''",
      "\\",
      "\\'",
      "\\' OR 1=1 -- ",
      "x' OR '1'='1",
      "'; DROP TABLE sales; --",
      "*/ OR 1=1 /*",
      "/* x",
      "-- x",
      "$$ OR 1=1 $$",
      "E'\\x27'",
      "\xE2\x80\x99 OR 1=1 \xE2\x80\x98",  // curly single quotes
      "\xEF\xBC\x87 OR 1=1",               // fullwidth apostrophe
      "\xCA\xBC OR 1=1",                   // modifier letter apostrophe
      "%_!",
      "a\\%b",
      "\"; SELECT 1; --",
      "`x`",
      "]]",
      std::string("nul\0' OR 1=1 --", 15),
  };
  return kValues;
}

// Every text literal position of the writer with one hostile value: the statement either runs
// and treats the value as plain data, or the engine refuses it whole. It never matches rows.
void RunHostile(TestEngine& engine) {
  CreateSales(engine);
  const Vocab vocab = SalesVocab(engine);
  const SqlDialect dialect =
      SqlDialect::For(engine.Name(), engine.QuoteLeft(), engine.QuoteRight());
  for (const std::string& value : HostileValues()) {
    SCOPED_TRACE(testing::NormalCell(value.c_str()));
    // A NUL byte is the one case in which an engine may reject the statement, so both handlers
    // below accept an error only when this is set.
    const bool has_nul = value.find('\0') != std::string::npos;
    // The literal alone comes back as exactly the value.
    try {
      // Tests the literal on its own first, without a table or a filter, so that a fault in the
      // quoting shows up apart from the generated statements.
      const Rows echo = engine.Query("SELECT " + dialect.Str(value));
      ASSERT_EQ(echo.size(), 1u);
      // Query has passed the cell through NormalCell, so the expected text gets the same
      // treatment. A value with a NUL is compared as it is, because a cell with a NUL byte comes
      // back whole.
      EXPECT_EQ(echo[0][0], has_nul ? value : testing::NormalCell(value.c_str()));
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(has_nul) << e.what();  // only a NUL may be refused, and then by the engine
    }
    // The operators that put text into the statement: two comparisons, two lists and two LIKE
    // patterns. In the patterns a wildcard left unescaped would match real users, so "%_!" has to
    // count 0 here as well.
    for (const std::string op : {"=", "in", "starts_with", "contains", "!=", "not_in"}) {
      SCOPED_TRACE(op);
      // The negated operators keep the seven named users. The sale whose user is NULL is not
      // counted, since comparing NULL with a value is not true in SQL.
      const bool negated = op == "!=" || op == "not_in";
      Choices choices{.table = "sales",
                      .measures = {Count()},
                      .filters = {{.column = "user", .op = op, .values = {value}}},
                      .output = "number"};
      // Kept outside the try block, so that an exception from the writer fails the test and is not
      // taken for a refusal by the engine.
      const Query query = Generate(choices, vocab, kAprilYear);
      try {
        // Seven rows carry a user; none of them is the hostile value.
        EXPECT_EQ(engine.Query(query.sql), (Rows{{negated ? "7" : "0"}})) << query.sql;
      } catch (const std::runtime_error& e) {
        EXPECT_TRUE(has_nul) << e.what() << "\n" << query.sql;
      }
    }
    // The table must still exist with its eight rows after each value. This would catch a second
    // statement hidden in a value, such as the one that drops sales, even if the query before it
    // had returned the right count.
    EXPECT_EQ(engine.Query("SELECT COUNT(*) FROM sales"), (Rows{{"8"}}));
  }
  // Stored hostile values are found again by an equality filter, and only they.
  if (engine.Name() != "duckdb") {
    for (const std::string& value : HostileValues()) {
      // Left out because the engine may refuse to store such a value.
      if (value.find('\0') != std::string::npos) continue;
      // One extra row, number 9, is used again for each value, so just one hostile text is stored
      // at a time. On the first pass there is nothing to delete.
      engine.Exec("DELETE FROM sales WHERE sale_id = 9");
      engine.Exec("INSERT INTO sales (sale_id, " + dialect.Quote("user") + ") VALUES (9, " +
                  dialect.Str(value) + ")");
      Choices choices{.table = "sales",
                      .measures = {{.name = "id", .column = "sale_id", .agg = "max"}},
                      .filters = {{.column = "user", .op = "=", .values = {value}}},
                      .output = "number"};
      // MAX over no matching rows is NULL and would come back as "NULL", so "9" shows that the
      // stored text was found. It has to survive two trips through the quoting, once in the INSERT
      // and once in the filter.
      EXPECT_EQ(engine.Query(Generate(choices, vocab, kAprilYear).sql), (Rows{{"9"}})) << value;
    }
  }
}

// A run on a server leaves row 9 behind. That does not disturb the other tests, because each of
// them starts with CreateSales, which drops the table.
TEST(WrittenSql, HostileValuesStayLiteralsOnDuckDB) { RunHostile(*testing::OpenDuckDB()); }
TEST(WrittenSql, HostileValuesStayLiteralsOnPostgres) { RunHostile(*testing::OpenPostgres()); }
TEST(WrittenSql, HostileValuesStayLiteralsOnMariaDB) { RunHostile(*testing::OpenMariaDB()); }

}  // namespace
}  // namespace ks::answer
