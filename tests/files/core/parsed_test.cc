/*
 * Checks the records that describe a parsed file: column definitions going to and from JSON, a map
 * that remembers insertion order, calendar dates and the preview of the first rows. The JSON tests
 * compare whole strings, so key order, escaping and left-out fields count as part of the format.
 */
#include "files/core/parsed.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "files/core/omap.h"

namespace ks::files::core {
namespace {

TEST(ColumnDef, UnmarshalJson) {
  ColumnDef def;
  // Keys match without regard to letter case, so DUCKDB_TYPE fills duck_db_type, and an unknown
  // key is ignored.
  def.UnmarshalJson(R"({"name":"a","DUCKDB_TYPE":"BIGINT","unknown":1})");
  EXPECT_EQ(def.name, "a");
  EXPECT_EQ(def.duck_db_type, "BIGINT");
  EXPECT_FALSE(def.nullable.has_value());
  // A missing nullable counts as true, while the optional itself still shows that nothing was
  // given.
  EXPECT_TRUE(def.IsNullable());
  EXPECT_FALSE(def.null_tokens_set);

  ColumnDef with_null;
  with_null.UnmarshalJson(R"({"null_tokens":null,"nullable":false})");
  // An explicit null counts as not given, unlike the empty list below, which sets the flag.
  EXPECT_FALSE(with_null.null_tokens_set);
  EXPECT_FALSE(with_null.IsNullable());

  ColumnDef empty_list;
  empty_list.UnmarshalJson(R"({"null_tokens":[]})");
  EXPECT_TRUE(empty_list.null_tokens_set);

  // Only the exact spelling marks the tokens as given.
  ColumnDef other_case;
  other_case.UnmarshalJson(R"({"Null_Tokens":["-"]})");
  EXPECT_EQ(other_case.null_tokens.size(), 1u);
  EXPECT_FALSE(other_case.null_tokens_set);
}

TEST(ColumnDef, FailedUnmarshalLeavesTargetUnchanged) {
  ColumnDef def;
  def.name = "keep";
  // A value of the wrong type and text that breaks off both throw, and neither may overwrite the
  // name set before.
  EXPECT_THROW(def.UnmarshalJson(R"({"name":5})"), ks::InvalidArgument);
  EXPECT_THROW(def.UnmarshalJson(R"({"name":)"), ks::InvalidArgument);
  EXPECT_EQ(def.name, "keep");
}

TEST(ColumnDef, MarshalLeavesOutEmptyFields) {
  ColumnDef def;
  def.original_name = "A";
  def.name = "a";
  def.duck_db_type = "VARCHAR";
  EXPECT_EQ(def.MarshalJson(), R"({"original_name":"A","name":"a","duckdb_type":"VARCHAR"})");
  // false is still written out, because the optional now holds a value; a field is left out for
  // being unset, not for being false.
  def.nullable = false;
  def.date_order = "dmy";
  EXPECT_EQ(
      def.MarshalJson(),
      R"({"original_name":"A","name":"a","duckdb_type":"VARCHAR","nullable":false,"date_order":"dmy"})");
}

TEST(OMap, KeepsFirstInsertionOrder) {
  OMap map;
  map.Set("b", 1);
  map.Set("a", "<x>");
  // Setting "b" again replaces its value but keeps its first place, so the length stays two.
  map.Set("b", 3);
  EXPECT_EQ(map.Len(), 2u);
  EXPECT_EQ(map.keys[0], "b");
  EXPECT_EQ(map.MarshalJson(), R"({"b":3,"a":"\u003cx\u003e"})");
  EXPECT_EQ(map.Get("missing"), nullptr);
  ASSERT_NE(map.Get("b"), nullptr);
  EXPECT_EQ(*map.Get("b"), 3);
  EXPECT_EQ(OMap().MarshalJson(), "{}");
  nlohmann::ordered_json value = map.ToValue();
  EXPECT_EQ(value.size(), 2u);
  EXPECT_EQ(value.at("b"), 3);
  EXPECT_EQ(value.begin().key(), "b");
}

TEST(OMap, ValuesAsTheStandardEncoderWritesThem) {
  OMap map;
  map.Set("f", 1e21);
  map.Set("g", 0.1);
  map.Set("s", "\u2028&");
  EXPECT_EQ(map.MarshalJson(), R"({"f":1e+21,"g":0.1,"s":"\u2028\u0026"})");
}

TEST(OMap, NestedMapsKeepTheirOwnOrder) {
  OMap inner;
  inner.Set("z", 1);
  inner.Set("a", 2);
  OMap outer;
  outer.Set("col", inner.ToValue());
  EXPECT_EQ(outer.MarshalJson(), R"({"col":{"z":1,"a":2}})");
}

TEST(Date, IsoAndTime) {
  EXPECT_EQ((Date{2024, 3, 7}).ISO(), "2024-03-07");
  EXPECT_EQ((Date{5, 1, 2}).ISO(), "0005-01-02");
  // Time carries an overflowing month or day forward: month 13 of 2024 is January 2025, and
  // February 30 becomes March 1, as 2024 is a leap year with 29 days in February.
  EXPECT_EQ((Date{2024, 13, 1}).Time(), (Date{2025, 1, 1}).Time());
  EXPECT_EQ(absl::FormatTime("%Y-%m-%d %H:%M", (Date{2024, 2, 30}).Time(), absl::UTCTimeZone()),
            "2024-03-01 00:00");
}

TEST(Parsed, PreviewRows) {
  Parsed parsed;
  parsed.rows = Rows({"a"});
  parsed.rows.AddRow({"1"});
  parsed.rows.AddRow({"2"});
  parsed.rows.AddRow({"3"});
  // A limit beyond the row count gives the three rows there are, with no padding.
  EXPECT_EQ(parsed.PreviewRows(5).size(), 3u);
  EXPECT_TRUE(parsed.PreviewRows(0).empty());
  EXPECT_EQ(parsed.PreviewRows(1)[0]["a"], "1");
}

}  // namespace
}  // namespace ks::files::core
