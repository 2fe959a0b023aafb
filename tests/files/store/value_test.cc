/*
 * Runs one SQL expression per case on an in-memory DuckDB and checks the two texts made from the
 * first cell of its result: the type name and the JSON value. The connection and its time zone
 * setting are shared by the cases, while the result, chunk and logical type are new for each one.
 * The type name has to be made first, because the conversion to JSON takes it as an argument.
 */
#include "files/store/value.h"

#include <gtest/gtest.h>

#include "files/store/store.h"

namespace ks::files::store {
namespace {

using nlohmann::json;

TEST(JsonValue, EveryKindHasItsForm) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // Fixes the zone of the session, so the expected text with +00:00 does not hang on the zone of
  // the machine: 10:11:12.5 at +02:00 is 08:11:12.5 in UTC.
  duck::Exec(conn.get(), "SET TimeZone = 'UTC'");
  struct Case {
    const char* expr;
    const char* want;  // JSON text
    const char* type;  // reported type name
  };
  // The interval counts a month as 30 days: 32 days of 86400 seconds are 2764800, plus 3.5. NaN
  // and infinity become null, since JSON has no form for them. A date inside a list gets a
  // midnight time, but a date on its own does not.
  const Case cases[] = {
      {"(2::HUGEINT ** 63)::HUGEINT", "9223372036854775808", "HUGEINT"},
      {"(-5)::HUGEINT", "-5", "HUGEINT"},
      {"12.34::DECIMAL(10,2)", "12.34", "DECIMAL(10,2)"},
      {"123456789012::DECIMAL(38,0)", "123456789012", "DECIMAL(38,0)"},
      {"-0.5::DECIMAL(4,1)", "-0.5", "DECIMAL(4,1)"},
      {"INTERVAL '1 month 2 days 3.5 seconds'", "2764803.5", "INTERVAL"},
      {"'nan'::DOUBLE", "null", "DOUBLE"},
      {"'-inf'::FLOAT", "null", "FLOAT"},
      {"1.5::DOUBLE", "1.5", "DOUBLE"},
      {"TIMESTAMPTZ '2025-03-04 10:11:12.5+02:00'", "\"2025-03-04T08:11:12.500000+00:00\"",
       "TIMESTAMPTZ"},
      {"TIMESTAMP '2025-03-04 10:11:12'", "\"2025-03-04T10:11:12\"", "TIMESTAMP"},
      {"TIMESTAMP '1969-12-31 23:59:59.000001'", "\"1969-12-31T23:59:59.000001\"", "TIMESTAMP"},
      {"[DATE '2025-03-04']", "[\"2025-03-04T00:00:00\"]", "DATE[]"},
      {"DATE '2025-03-04'", "\"2025-03-04\"", "DATE"},
      {"TIME '09:05:00'", "\"09:05:00\"", "TIME"},
      {"TIME '09:05:00.000120'", "\"09:05:00.000120\"", "TIME"},
      {"'6ba7b810-9dad-11d1-80b4-00c04fd430c8'::UUID", "\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\"",
       "UUID"},
      {"'00000000-0000-0000-0000-000000000001'::UUID", "\"00000000-0000-0000-0000-000000000001\"",
       "UUID"},
      {"'ab'::BLOB", "\"ab\"", "BLOB"},
      {"{'a': 1, 'b': [1, NULL]}", "{\"a\":1,\"b\":[1,null]}", "STRUCT(a INTEGER, b INTEGER[])"},
      {"MAP {1: 'x', 2: 'y'}", "{\"1\":\"x\",\"2\":\"y\"}", "MAP(INTEGER, VARCHAR)"},
      {"[1, 2]::INTEGER[2]", "[1,2]", "INTEGER[2]"},
      {"'b'::ENUM('a', 'b')", "\"b\"", "ENUM"},
      {"true", "true", "BOOLEAN"},
      {"255::UTINYINT", "255", "UTINYINT"},
      {"18446744073709551615::UBIGINT", "18446744073709551615", "UBIGINT"},
      {"NULL::VARCHAR", "null", "VARCHAR"},
      {"'a long text that is certainly not inlined in the string struct'",
       "\"a long text that is certainly not inlined in the string struct\"", "VARCHAR"},
  };
  for (const Case& c : cases) {
    duck::Result res;
    duck::Query(conn.get(), std::string("SELECT ") + c.expr, res);
    duck::Chunk chunk(duckdb_fetch_chunk(*res.get()));
    // Stops the test here on a null chunk, because the lines below read from it.
    ASSERT_NE(chunk.get(), nullptr) << c.expr;
    duck::LogicalType type(duckdb_column_logical_type(res.get(), 0));
    std::string name = TypeName(type.get());
    EXPECT_EQ(name, c.type) << c.expr;
    json value = JsonValue(duckdb_data_chunk_get_vector(chunk.get(), 0), type.get(), 0, name);
    // Comparing the dumped text also checks how a number is written, such as a DECIMAL without
    // quotes.
    EXPECT_EQ(value.dump(), c.want) << c.expr;
  }
}

}  // namespace
}  // namespace ks::files::store
