#include "files/duck/duck.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ks::files::duck {
namespace {

TEST(Database, AppliesTheGivenOptionsAndRefusesUnknownOnes) {
  Database db("", {{"threads", "1"}, {"enable_external_access", "false"}});
  Connection conn(db);
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('threads')"), "1");
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('enable_external_access')"), "false");
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('autoload_known_extensions')"), "false");
  EXPECT_THROW(Database("", {{"no_such_option", "1"}}), std::runtime_error);
}

TEST(ChunkText, ReadsTextAndNull) {
  Database db("");
  Connection conn(db);
  Result result;
  Query(conn.get(),
        "SELECT * FROM (VALUES ('a long enough text to leave the inline form'), "
        "(NULL), ('')) t(v)",
        result);
  Chunk chunk(duckdb_fetch_chunk(*result.get()));
  ASSERT_NE(chunk.get(), nullptr);
  ASSERT_EQ(duckdb_data_chunk_get_size(chunk.get()), 3u);
  EXPECT_EQ(ChunkText(chunk.get(), 0, 0), "a long enough text to leave the inline form");
  EXPECT_EQ(ChunkText(chunk.get(), 0, 1), "");
  EXPECT_EQ(ChunkText(chunk.get(), 0, 2), "");
}

TEST(ExtractedStatements, OwnsTheSplitAndItsPreparedStatements) {
  Database db("");
  Connection conn(db);
  ExtractedStatements extracted;
  ASSERT_EQ(duckdb_extract_statements(conn.get(), "SELECT 1; SELECT 2", extracted.out()), 2u);
  PreparedStatement second;
  ASSERT_EQ(duckdb_prepare_extracted_statement(conn.get(), extracted.get(), 1, second.out()),
            DuckDBSuccess);
  EXPECT_EQ(duckdb_prepared_statement_type(second.get()), DUCKDB_STATEMENT_TYPE_SELECT);
  PreparedStatement failed;  // destroyed also when preparing fails
  EXPECT_NE(duckdb_prepare(conn.get(), "SELEC 1", failed.out()), DuckDBSuccess);
}

}  // namespace
}  // namespace ks::files::duck
