/*
 * Runs SQL expressions through DuckDB and compares the ways their values are written: as cell
 * text, as a Python-style literal, appended to a string, or a whole vector at a time. Each value
 * is read with two descriptions of its type, a ColumnKind from the result's logical type and a
 * DuckType parsed from the text DESCRIBE gives. ValueText is pinned to expected strings and also
 * serves as the reference for the appending and whole-column writers. The last tests call the
 * helpers directly, on decimals, intervals, type texts and the SQL that measures text length.
 */
#include "files/readers/parquet/value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/duck/duck.h"
#include "files/readers/parquet/duck_type.h"

namespace ks::files::readers::parquet {
namespace {

// Evaluates one SQL expression in an in-memory database and gives the cell
// text and the literal form of its value, with the type DESCRIBE names.
class Eval {
 public:
  Eval() : db_(""), conn_(db_) {}

  struct Texts {
    std::string cell;
    std::string literal;
    int64_t cell_len;
    int64_t literal_len;
    std::string appended;  // AppendValueText onto "prefix|"
  };

  // The expression is used twice, once inside DESCRIBE for its type text and once to fetch the
  // value. Only row 0 of the first chunk is read, so the expression must give a single value.
  Texts Of(const std::string& expr) {
    const std::string sql = "SELECT " + expr + " AS v";
    const std::string type_text =
        duck::QueryText(conn_.get(), "SELECT column_type FROM (DESCRIBE " + sql + ")");
    const DuckType type = ParseTypeAt(type_text, 0).type;
    duck::Result result;
    duck::Query(conn_.get(), sql, result);
    duck::LogicalType lt(duckdb_column_logical_type(result.get(), 0));
    const ColumnKind kind = DescribeKind(lt.get());
    duck::Chunk chunk(duckdb_fetch_chunk(*result.get()));
    // The Val points at kind and at a vector owned by chunk, so both locals have to outlive each
    // call below that reads through it.
    const Val v{&kind, duckdb_data_chunk_get_vector(chunk.get(), 0), 0};
    Texts t;
    t.cell = ValueText(v, &type);
    LiteralText(v, &type, t.literal);
    t.cell_len = ValueTextLen(v, &type);
    t.literal_len = LiteralTextLen(v, &type);
    // Starting from a non-empty string shows that the writer appends and leaves what is already
    // there alone.
    t.appended = "prefix|";
    AppendValueText(Val::Bind(&kind, duckdb_data_chunk_get_vector(chunk.get(), 0)), &type,
                    t.appended);
    return t;
  }

 private:
  // The connection is opened on the database, so the database is declared first: it is built
  // before the connection and destroyed after it.
  duck::Database db_;
  duck::Connection conn_;
};

// One expression with its two expected forms. They differ for many scalars: a NULL is an empty
// cell but the literal None, and 3.0 is the cell 3 but the literal 3.0.
struct Case {
  const char* expr;
  const char* cell;
  const char* literal;
};

TEST(ValueText, CellAndLiteralForms) {
  // Inside a list, struct or map, entries take the literal form even in the cell: a lone date is
  // 2024-01-05, in a list it is datetime.date(2024, 1, 5). A union member is the exception and
  // stays bare, as in [x]. Strings use single quotes, switching to double quotes when the text
  // holds only a single quote. A timestamp at midnight drops its time unless it has a zone.
  // Intervals become days, seconds and microseconds: 02:03:04.5 is 2 * 3600 + 3 * 60 + 4 = 7384
  // seconds and 500000 microseconds, and a month counts as 30 days.
  const Case cases[] = {
      {"NULL::INTEGER", "", "None"},
      {"true", "TRUE", "True"},
      {"42::BIGINT", "42", "42"},
      {"3.0::DOUBLE", "3", "3.0"},
      {"0.00001::DOUBLE", "1e-05", "1e-05"},
      {"1e16::DOUBLE", "10000000000000000", "1e+16"},
      {"0.1::FLOAT", "0.10000000149011612", "0.10000000149011612"},
      {"123.45::DECIMAL(5,2)", "123.45", "Decimal('123.45')"},
      {"0.00::DECIMAL(5,2)", "0.00", "Decimal('0.00')"},
      {"0.0000001::DECIMAL(8,7)", "1E-7", "Decimal('1E-7')"},
      {"-12345678901234567890.5::DECIMAL(38,1)", "-12345678901234567890.5",
       "Decimal('-12345678901234567890.5')"},
      {"DATE '2024-01-05'", "2024-01-05", "datetime.date(2024, 1, 5)"},
      {"TIME '09:05:00'", "09:05:00", "datetime.time(9, 5)"},
      {"TIME '09:05:00.5'", "09:05:00.500000", "datetime.time(9, 5, 0, 500000)"},
      {"TIME '09:05:07'", "09:05:07", "datetime.time(9, 5, 7)"},
      {"TIMESTAMP '2024-01-05 00:00:00'", "2024-01-05", "datetime.datetime(2024, 1, 5, 0, 0)"},
      {"TIMESTAMP '2024-01-05 13:45:10.25'", "2024-01-05T13:45:10.250000",
       "datetime.datetime(2024, 1, 5, 13, 45, 10, 250000)"},
      {"TIMESTAMP_NS '2024-01-05 13:45:10.123456789'", "2024-01-05T13:45:10.123456",
       "datetime.datetime(2024, 1, 5, 13, 45, 10, 123456)"},
      {"TIMESTAMP_S '2024-01-05 13:45:10'", "2024-01-05T13:45:10",
       "datetime.datetime(2024, 1, 5, 13, 45, 10)"},
      {"TIMESTAMPTZ '2024-01-05 00:00:00+00'", "2024-01-05T00:00:00+00:00",
       "datetime.datetime(2024, 1, 5, 0, 0)"},
      {"TIMESTAMPTZ '2024-01-05 02:00:00+02'", "2024-01-05T00:00:00+00:00",
       "datetime.datetime(2024, 1, 5, 0, 0)"},
      {"INTERVAL '1 day 02:03:04.5'", "1 day, 2:03:04.500000",
       "datetime.timedelta(days=1, seconds=7384, microseconds=500000)"},
      {"INTERVAL '1 month'", "30 days, 0:00:00", "datetime.timedelta(days=30)"},
      {"-INTERVAL '1 second'", "-1 day, 23:59:59", "datetime.timedelta(days=-1, seconds=86399)"},
      {"INTERVAL '0 seconds'", "0:00:00", "datetime.timedelta(0)"},
      {"'abc'", "abc", "'abc'"},
      {"'it''s'", "it's", "\"it's\""},
      {"'it''s \"x\"'", "it's \"x\"", "'it\\'s \"x\"'"},
      {"'\\x'", "\\x", "'\\\\x'"},
      {"'\xC2\xA0|\xE2\x80\xA8|\xF0\x9F\x98\x80|\t'", "\xC2\xA0|\xE2\x80\xA8|\xF0\x9F\x98\x80|\t",
       "'\\xa0|\\u2028|\xF0\x9F\x98\x80|\\t'"},
      {"'\\x61\\x00\\xFF'::BLOB", "b'a\\x00\\xff'", "b'a\\x00\\xff'"},
      {"'\\x27'::BLOB", "b\"'\"", "b\"'\""},
      {"'00112233-4455-6677-8899-aabbccddeeff'::UUID", "00112233-4455-6677-8899-aabbccddeeff",
       "UUID('00112233-4455-6677-8899-aabbccddeeff')"},
      {"'ffffffff-0000-0000-0000-000000000001'::UUID", "ffffffff-0000-0000-0000-000000000001",
       "UUID('ffffffff-0000-0000-0000-000000000001')"},
      {"170141183460469231731687303715884105727::HUGEINT",
       "170141183460469231731687303715884105727", "170141183460469231731687303715884105727"},
      {"-5::TINYINT", "-5", "-5"},
      {"255::UTINYINT", "255", "255"},
      {"[1, NULL, 3]", "[1, None, 3]", "[1, None, 3]"},
      {"[]::INTEGER[]", "[]", "[]"},
      {"['a', 'b']", "['a', 'b']", "['a', 'b']"},
      {"[DATE '2024-01-05']", "[datetime.date(2024, 1, 5)]", "[datetime.date(2024, 1, 5)]"},
      {"[1.5::DECIMAL(4,1)]", "[Decimal('1.5')]", "[Decimal('1.5')]"},
      {"[3.0]::DOUBLE[]", "[3.0]", "[3.0]"},
      {"[true, false]", "[True, False]", "[True, False]"},
      {"[[1, 2], [3]]", "[[1, 2], [3]]", "[[1, 2], [3]]"},
      {"[1, 2]::INTEGER[2]", "[1, 2]", "[1, 2]"},
      {"{'b': 1, 'a': 'x'}", "{'b': 1, 'a': 'x'}", "{'b': 1, 'a': 'x'}"},
      {"{'b': NULL::INTEGER, 'a': [1]}", "{'b': None, 'a': [1]}", "{'b': None, 'a': [1]}"},
      {"MAP {'k': 1, 'j': 2}", "{'k': 1, 'j': 2}", "{'k': 1, 'j': 2}"},
      {"[INTERVAL '1 day']", "[datetime.timedelta(days=1)]", "[datetime.timedelta(days=1)]"},
      {"['00112233-4455-6677-8899-aabbccddeeff'::UUID]",
       "[UUID('00112233-4455-6677-8899-aabbccddeeff')]",
       "[UUID('00112233-4455-6677-8899-aabbccddeeff')]"},
      {"union_value(num := 2)::UNION(num INTEGER, str VARCHAR)", "2", "2"},
      {"[union_value(str := 'x')::UNION(num INTEGER, str VARCHAR)]", "[x]", "[x]"},
      {"'b'::ENUM('a', 'b')", "b", "'b'"},
      {"'101'::BIT", "101", "101"},
  };
  Eval eval;
  for (const Case& c : cases) {
    Eval::Texts t = eval.Of(c.expr);
    EXPECT_EQ(t.cell, c.cell) << c.expr;
    EXPECT_EQ(t.literal, c.literal) << c.expr;
  }
}

// AppendValueText writes the common kinds without building a string; at the
// edges of those shortcuts (extreme integers, negative zero, exponents, years
// outside four digits, stamps before 1970, wide decimals) it must write
// exactly the cell text.
TEST(ValueText, AppendedTextIsTheCellText) {
  struct AppendCase {
    const char* expr;
    // Null where no text is pinned; the appended text must still equal whatever ValueText gives.
    const char* cell;
  };
  // Nanoseconds before 1970 must round down, not towards zero: 23:59:59.9999999 is 100 ns before
  // the epoch and is written as .999999, where rounding towards zero would give midnight of
  // 1970-01-01. Decimals change form between 0.000001, written plainly, and 0.0000001, written
  // 1E-7.
  const AppendCase cases[] = {
      {"NULL::VARCHAR", ""},
      {"''", ""},
      {"'héllo'", "héllo"},
      {"false", "FALSE"},
      {"(-128)::TINYINT", "-128"},
      {"(-9223372036854775808)::BIGINT", "-9223372036854775808"},
      {"18446744073709551615::UBIGINT", "18446744073709551615"},
      {"65535::USMALLINT", "65535"},
      {"(-0.0)::DOUBLE", "0"},
      {"(-2.5)::DOUBLE", "-2.5"},
      {"1.5e-7::DOUBLE", "1.5e-07"},
      {"123456789012345.6::DOUBLE", "123456789012345.6"},
      {"1.5e300::DOUBLE", nullptr},
      {"'-inf'::DOUBLE", "-inf"},
      {"'nan'::FLOAT", "nan"},
      {"9.2e18::DOUBLE", "9200000000000000000"},
      {"(-0.05)::DECIMAL(4,2)", "-0.05"},
      {"0.000001::DECIMAL(18,6)", "0.000001"},
      {"0.0000001::DECIMAL(18,7)", "1E-7"},
      {"(-9999999999999999.99)::DECIMAL(18,2)", "-9999999999999999.99"},
      {"100::DECIMAL(9,0)", "100"},
      {"1.5::DECIMAL(38,1)", "1.5"},
      {"DATE '0001-01-01'", "0001-01-01"},
      {"DATE '9999-12-31'", "9999-12-31"},
      {"'0044-03-15 (BC)'::DATE", nullptr},
      {"'infinity'::DATE", nullptr},
      {"TIMESTAMP '1969-12-31 23:59:59.999999'", "1969-12-31T23:59:59.999999"},
      {"TIMESTAMP '2024-01-05 00:00:00'", "2024-01-05"},
      {"TIMESTAMP '2024-01-05 00:00:00.000001'", "2024-01-05T00:00:00.000001"},
      {"TIMESTAMP_S '2024-01-05 10:00:00'", "2024-01-05T10:00:00"},
      {"TIMESTAMP_NS '1969-12-31 23:59:59.9999999'", "1969-12-31T23:59:59.999999"},
      {"TIMESTAMPTZ '2024-01-05 00:00:00+00'", "2024-01-05T00:00:00+00:00"},
      {"TIME '24:00:00'", "24:00:00"},
      {"'b'::ENUM('a', 'b')", "b"},
      {"[1, 2]", "[1, 2]"},
  };
  Eval eval;
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.expr);
    const auto t = eval.Of(c.expr);
    // Checked for every case, so the two writers must agree even where the expected text is null.
    EXPECT_EQ(t.appended, "prefix|" + t.cell);
    if (c.cell != nullptr) {
      EXPECT_EQ(t.cell, c.cell);
    }
  }
}

// AppendColumnTexts writes a whole vector at once; every row's slice must be
// that row's cell text, with missing values empty, for every kind.
TEST(ValueText, ColumnTextsAreTheCellTexts) {
  // In each expression i runs from 0 to 39, and the factors keep the results inside the column's
  // type. For example, 20 * 461168601842738790 = 9223372036854775800, just within BIGINT, and 39 *
  // 1500 = 58500 fits USMALLINT.
  const char* const exprs[] = {
      "'v' || i",
      "repeat('long text ', 1 + i % 3) || i",
      "i % 2 = 0",
      "(i - 20)::TINYINT",
      "(i * 1000 - 20000)::SMALLINT",
      "(i * 100000 - 2000000)::INTEGER",
      "(i::BIGINT - 20) * 461168601842738790",
      "i::UTINYINT",
      "(i * 1500)::USMALLINT",
      "(i * 100000000)::UINTEGER",
      "(i::UBIGINT * 461168601842738790)",
      "(i - 20) / 7.0",
      "((i - 20) / 3.0)::FLOAT",
      "[1.5e300, 'nan'::DOUBLE, 'inf'::DOUBLE, '-inf'::DOUBLE, -0.0, 9.2e18][1 + i % 6]",
      "((i - 20) * 12.345)::DECIMAL(9,3)",
      "((i - 20) * 0.0000001)::DECIMAL(18,7)",
      "((i - 20) * 1.5)::DECIMAL(38,1)",
      "DATE '1969-12-25' + (i * 400)::INTEGER",
      "TIMESTAMP '1969-12-31 23:00:00' + INTERVAL (i * 1234567) SECOND",
      "TIMESTAMPTZ '2024-01-05 00:00:00+00' + INTERVAL (i * 3601) SECOND",
      "TIME '00:00:00' + INTERVAL (i * 3601) SECOND",
      // Runs of values on one day, the day changing mid-run, before and after 1970.
      "DATE '2024-02-28' + (i // 7)::INTEGER",
      "TIMESTAMP '1969-12-31 22:00:00' + INTERVAL (i * 600) SECOND",
      "(TIMESTAMP '2024-01-05 23:00:00' + INTERVAL (i * 7) MINUTE)::TIMESTAMP_NS",
      "(TIMESTAMP '2024-01-05 23:00:00' + INTERVAL (i * 7) MINUTE)::TIMESTAMP_MS",
      "(TIMESTAMP '2024-01-05 23:00:00' + INTERVAL (i * 7) MINUTE)::TIMESTAMP_S",
      // Years the fast form cannot write, between days it can.
      "[TIMESTAMP '9999-12-31 23:59:58', TIMESTAMP '9999-12-31 23:59:58' + INTERVAL 3 SECOND, "
      "TIMESTAMP '0001-01-01 00:00:00'][1 + i // 3 % 3]",
      "INTERVAL (i * 3601) SECOND",
      "(['a', 'b', 'c'][1 + i % 3])::ENUM('a', 'b', 'c')",
      "[i, NULL, i + 1]",
      "{'n': i, 's': 'x' || i}",
      "MAP {'k': i}",
      "('\\x61\\x00\\xFF'::BLOB || i::VARCHAR::BLOB)",
      "('00112233-4455-6677-8899-aabbccddee' || lpad(i::VARCHAR, 2, '0'))::UUID",
  };
  duck::Database db("");
  duck::Connection conn(db);
  for (const char* expr : exprs) {
    SCOPED_TRACE(expr);
    // Rows 3, 8, 13 and so on up to 38 are NULL, which puts missing values between present ones in
    // the same vector.
    const std::string sql = std::string("SELECT CASE WHEN i % 5 = 3 THEN NULL ELSE ") + expr +
                            " END AS v FROM range(40) t(i)";
    const std::string type_text =
        duck::QueryText(conn.get(), "SELECT column_type FROM (DESCRIBE " + sql + ")");
    const DuckType type = ParseTypeAt(type_text, 0).type;
    duck::Result result;
    duck::Query(conn.get(), sql, result);
    duck::LogicalType lt(duckdb_column_logical_type(result.get(), 0));
    const ColumnKind kind = DescribeKind(lt.get());
    duck::Chunk chunk(duckdb_fetch_chunk(*result.get()));
    const duckdb_vector vec = duckdb_data_chunk_get_vector(chunk.get(), 0);
    const uint64_t n = duckdb_data_chunk_get_size(chunk.get());
    // The whole result has to arrive in this one chunk, since no second chunk is fetched.
    ASSERT_EQ(n, 40u);
    std::string out = "prefix|";
    // Entry r receives the offset in out just past row r's text. Offsets count from the start of
    // out, so they include the prefix.
    std::vector<size_t> ends(n);
    AppendColumnTexts(Val::Bind(&kind, vec), &type, n, out, ends.data());
    // The first row's text begins after the 7 bytes of "prefix|". Each later row begins where the
    // one before it ended, so a NULL row has an end equal to its start.
    size_t start = 7;
    for (uint64_t r = 0; r < n; ++r) {
      const std::string cell = ValueText(Val{&kind, vec, r}, &type);
      EXPECT_EQ(out.substr(start, ends[r] - start), cell) << "row " << r;
      if (r % 5 == 3) {
        EXPECT_EQ(cell, "") << "row " << r;
      }
      start = ends[r];
    }
    // The last end must be the end of the string, so nothing may be written after the final row.
    EXPECT_EQ(start, out.size());
  }
}

TEST(ValueText, LengthsChargedToTheBudget) {
  Eval eval;
  // Texts: exact byte length of the cell; nested values: the literal plus the
  // separator of every entry, the last one included.
  struct LenCase {
    const char* expr;
    int64_t cell_len;
  };
  // The sums spell out the charge. For ['a', 'b'] it is 2 for the brackets, then 3 for each quoted
  // letter and 2 for its separator, 12 in all, though the text itself has 10 bytes. In a struct or
  // map each entry adds 4, for the colon and comma with their spaces. A blob pays 3 for the b and
  // its quotes, 4 for a byte written as \x00, and 2 for each quote byte.
  const LenCase cases[] = {
      {"'abc'", 3},
      {"NULL::VARCHAR", 0},
      {"'\\x61\\x00\\xFF'::BLOB", 3 + 1 + 4 + 4},
      {"'\\x27\\x22'::BLOB", 3 + 2 + 2},
      {"['a', 'b']", 2 + (3 + 2) + (3 + 2)},
      {"[]::INTEGER[]", 2},
      {"{'b': 1, 'a': 'x'}", 2 + (3 + 1 + 4) + (3 + 3 + 4)},
      {"MAP {'k': 1}", 2 + 3 + 1 + 4},
      {"[NULL::INTEGER]", 2 + 4 + 2},
  };
  for (const LenCase& c : cases) {
    EXPECT_EQ(eval.Of(c.expr).cell_len, c.cell_len) << c.expr;
  }
}

// The arguments are the unscaled integer and the scale. The exponent form starts once the first
// digit falls below the sixth decimal place: 15 at scale 7 is 0.0000015, but 1 at scale 7 is 1E-7.
// Trailing zeros are kept, so 1000 at scale 3 is 1.000, and a zero keeps its scale as 0.00 or
// 0E-7.
TEST(DecimalText, Forms) {
  EXPECT_EQ(DecimalText(15, 7), "0.0000015");
  EXPECT_EQ(DecimalText(1, 7), "1E-7");
  EXPECT_EQ(DecimalText(0, 7), "0E-7");
  EXPECT_EQ(DecimalText(1000, 3), "1.000");
  EXPECT_EQ(DecimalText(12, 10), "1.2E-9");
  EXPECT_EQ(DecimalText(-12345, 2), "-123.45");
  EXPECT_EQ(DecimalText(0, 2), "0.00");
  EXPECT_EQ(DecimalText(5, 0), "5");
}

// Only the day count may be negative; seconds and microseconds are brought into range by borrowing
// a day. Minus one second thus becomes -1 day plus 86400 - 1 = 86399 seconds.
TEST(IntervalParts, Normalised) {
  const IntervalParts minus_second = SplitInterval(0, 0, -1000000);
  EXPECT_EQ(minus_second.days, -1);
  EXPECT_EQ(minus_second.seconds, 86399);
  EXPECT_EQ(minus_second.micros, 0);
  // With every argument at its maximum the day count must not wrap to a negative number; only its
  // sign is checked.
  const IntervalParts big = SplitInterval(INT32_MAX, INT32_MAX, INT64_MAX);
  EXPECT_GT(big.days, 0);
}

TEST(DuckType, Parse) {
  const DuckType dec = ParseTypeAt("DECIMAL(18,3)", 0).type;
  EXPECT_EQ(dec.base, "DECIMAL");
  // A quoted field name may hold commas and spaces without ending the field, and a doubled quote
  // inside it stands for one. The type of fields[i] is elems[i].
  const DuckType st = ParseTypeAt("STRUCT(a INTEGER, \"b \"\"c\"\", d\" VARCHAR[])", 0).type;
  ASSERT_EQ(st.fields.size(), 2u);
  EXPECT_EQ(st.fields[1], "b \"c\", d");
  EXPECT_EQ(st.elems[1].base, "LIST");
  EXPECT_EQ(st.elems[1].elems[0].base, "VARCHAR");
  const DuckType map = ParseTypeAt("MAP(VARCHAR, INTEGER[3])", 0).type;
  ASSERT_EQ(map.elems.size(), 2u);
  EXPECT_EQ(map.elems[1].base, "ARRAY");
  // Brackets are read as suffixes, so the last pair is the outermost list and the named type sits
  // innermost.
  const DuckType nested = ParseTypeAt("INTEGER[][]", 0).type;
  EXPECT_EQ(nested.base, "LIST");
  EXPECT_EQ(nested.elems[0].base, "LIST");
  EXPECT_EQ(nested.elems[0].elems[0].base, "INTEGER");
  EXPECT_EQ(ParseTypeAt("TIMESTAMP WITH TIME ZONE", 0).type.base, "TIMESTAMP WITH TIME ZONE");
  // Broken texts end without looping.
  EXPECT_EQ(ParseTypeAt("STRUCT(", 0).type.base, "STRUCT");
  // A field name cut off before its type still counts as a field, while an unclosed bracket below
  // leaves the plain INTEGER.
  EXPECT_EQ(ParseTypeAt("STRUCT(a", 0).type.fields.size(), 1u);
  EXPECT_EQ(ParseTypeAt("INTEGER[", 0).type.base, "INTEGER");
}

TEST(DuckType, TextLengthExpressions) {
  auto of = [](const char* type_text) {
    const DuckType t = ParseTypeAt(type_text, 0).type;
    return ParquetTextOf("c1", &t, false, 0);
  };
  // An empty expression means the type has no text to measure. That also holds for a list or map
  // whose parts are all numbers.
  EXPECT_EQ(of("INTEGER[]"), "");
  EXPECT_EQ(of("DECIMAL(18,3)"), "");
  // A top-level string counts its plain bytes, and COALESCE makes a NULL count 0. A blob adds 3
  // for the b and its two quotes.
  EXPECT_EQ(of("VARCHAR"), "COALESCE(strlen(c1), 0)");
  EXPECT_EQ(of("BLOB"), "COALESCE(strlen(CAST(c1 AS VARCHAR)) + 3, 0)");
  // A nested string is measured as a quoted literal in which a control character takes 4 bytes.
  // With n bytes, c of them control characters, 4n - 3(n - c) + 2 equals n + 3c + 2. For a, tab, b
  // that is 12 - 6 + 2 = 8. The integer field b adds no term.
  EXPECT_EQ(of("STRUCT(a VARCHAR, b INTEGER)"),
            "(COALESCE(strlen(struct_extract(c1, 'a')) * 4 - 3 * "
            "strlen(regexp_replace(struct_extract(c1, 'a'), '[\\x00-\\x1f\\x7f]', "
            "'', 'g')) + 2, 0))");
  EXPECT_EQ(of("VARCHAR[]"),
            "COALESCE(list_sum(list_transform(c1, x0 -> COALESCE(strlen(x0) * 4 - "
            "3 * strlen(regexp_replace(x0, '[\\x00-\\x1f\\x7f]', '', 'g')) + 2, "
            "0))), 0)");
  EXPECT_EQ(of("UNION(a INTEGER)"),
            "COALESCE(strlen(CAST(c1 AS VARCHAR)) * 4 - 3 * "
            "strlen(regexp_replace(CAST(c1 AS VARCHAR), '[\\x00-\\x1f\\x7f]', "
            "'', 'g')) + 2, 0)");
  EXPECT_EQ(of("MAP(INTEGER, DOUBLE)"), "");
  // Without a parsed type the column is cast to VARCHAR and measured as a quoted string, the same
  // fallback that the union gets above.
  EXPECT_EQ(ParquetTextOf("c0", nullptr, false, 0),
            "COALESCE(strlen(CAST(c0 AS VARCHAR)) * 4 - 3 * "
            "strlen(regexp_replace(CAST(c0 AS VARCHAR), '[\\x00-\\x1f\\x7f]', "
            "'', 'g')) + 2, 0)");
}

}  // namespace
}  // namespace ks::files::readers::parquet
