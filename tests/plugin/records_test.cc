/*
 * Checks the plugin records: default limits, table naming and catalog totals, and above all that
 * snapshots and reports survive being stored as JSON. The round trips turn a record into a JSON
 * value, then text, then back, so both directions are tested together. They also look at the text
 * itself, because some fields must be left out of it.
 */
#include "plugin/records.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/json.h"

namespace ks::plugin {
namespace {

TEST(Limits, ZeroFieldsTakeDefaults) {
  // Zero means not given, so it takes the default. The two row limits at the end have no default
  // and stay 0.
  Limits zero = WithDefaults({});
  EXPECT_EQ(zero.connect_timeout, absl::Seconds(10));
  EXPECT_EQ(zero.query_timeout, absl::Seconds(30));
  EXPECT_EQ(zero.max_rows, 5000);
  EXPECT_EQ(zero.max_concurrent, 2);
  EXPECT_EQ(zero.full_scan_row_limit, 0);
  EXPECT_EQ(zero.max_estimated_rows, 0);

  Limits given;
  // Only zero is replaced; negative values are kept as given and not clamped.
  given.query_timeout = absl::Seconds(-1);
  given.max_rows = -1;
  given.full_scan_row_limit = 7;
  given.max_estimated_rows = 9;
  Limits kept = WithDefaults(given);
  EXPECT_EQ(kept.query_timeout, absl::Seconds(-1));
  EXPECT_EQ(kept.max_rows, -1);
  EXPECT_EQ(kept.full_scan_row_limit, 7);
  EXPECT_EQ(kept.max_estimated_rows, 9);
}

TEST(Records, RefQuoteSummarise) {
  Table orders;
  orders.name = "orders";
  EXPECT_EQ(Ref(orders), "orders");
  orders.schema = "sales";
  EXPECT_EQ(Ref(orders), "sales.orders");
  Dialect dialect;
  dialect.quote_left = "[";
  dialect.quote_right = "]";
  EXPECT_EQ(dialect.Quote("a b"), "[a b]");

  Catalog catalog;
  // The estimate of -1 adds nothing to the rows, so the total is 10 and not 9. The table still
  // counts, as does its one column, giving 3 tables and 2 + 1 + 0 columns.
  for (auto [estimate, columns] : {std::pair{10, 2}, {-1, 1}, {0, 0}}) {
    Table table;
    table.row_estimate = estimate;
    table.columns.resize(columns);
    catalog.tables.push_back(table);
  }
  CatalogSummary summary = Summarise(catalog);
  EXPECT_EQ(summary.tables, 3);
  EXPECT_EQ(summary.columns, 3);
  EXPECT_EQ(summary.rows, 10);
}

TEST(Records, SnapshotRoundTrip) {
  Snapshot snapshot;
  Column email;
  email.name = "email";
  email.db_type = "VARCHAR";
  email.kind = "text";
  email.nullable = true;
  email.distinct_estimate = 4;
  email.personal = true;
  Table table;
  table.name = "ds_1_sales";
  table.kind = "dataset";
  table.row_estimate = 12;
  Column share;
  share.name = "share";
  share.kind = "number";
  // Both bounds are exact in binary, so the later comparisons with == need no tolerance.
  share.least = 0.25;
  share.most = 97.5;
  table.columns = {email, share};
  snapshot.catalog.tables.push_back(table);
  snapshot.read_only = true;
  // Nanoseconds since 1970, with a fraction that uses all nine digits so that any rounding in the
  // stored time shows.
  snapshot.tested_at = absl::FromUnixNanos(1767225600123456789);

  // The inner call builds the JSON value; the qualified outer one writes it as text.
  std::string text = ks::ToJson(ToJson(snapshot));
  // Empty fields are left out entirely rather than written as empty values.
  EXPECT_EQ(text.find("\"extra\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"server\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"tested_at\":\"2026-01-01T00:00:00.123456789Z\""), std::string::npos)
      << text;

  Snapshot back = SnapshotFromJson(ParseJson(text));
  EXPECT_TRUE(back.read_only);
  EXPECT_EQ(back.tested_at, snapshot.tested_at);
  // An ASSERT, because indexing an empty list below would be undefined.
  ASSERT_EQ(back.catalog.tables.size(), 1u);
  EXPECT_EQ(back.catalog.tables[0].row_estimate, 12);
  ASSERT_EQ(back.catalog.tables[0].columns.size(), 2u);
  EXPECT_TRUE(back.catalog.tables[0].columns[0].personal);
  EXPECT_EQ(back.catalog.tables[0].columns[0].distinct_estimate, 4);
  // A bound that was never set must come back unset, not as 0, which would read as a real minimum.
  EXPECT_FALSE(back.catalog.tables[0].columns[0].least.has_value());
  EXPECT_EQ(back.catalog.tables[0].columns[1].least, 0.25);
  EXPECT_EQ(back.catalog.tables[0].columns[1].most, 97.5);

  snapshot.server = "DuckDB";
  // The nested braces make an object with the key datasets holding the array [1, 2].
  snapshot.extra = {{"datasets", {1, 2}}};
  Snapshot with_extra = SnapshotFromJson(ParseJson(ks::ToJson(ToJson(snapshot))));
  EXPECT_EQ(with_extra.server, "DuckDB");
  EXPECT_EQ(with_extra.extra["datasets"], (nlohmann::json{1, 2}));
}

TEST(Records, ReportLeavesSnapshotOut) {
  TestReport report;
  report.ok = true;
  report.checks.push_back({"reached", "Reached", "pass", "a.csv", "", 0});
  // Set on purpose, so that its absence from the text shows ToJson drops it and not that there was
  // nothing to write.
  report.snapshot = Snapshot{};
  std::string text = ks::ToJson(ToJson(report));
  EXPECT_EQ(text.find("snapshot"), std::string::npos) << text;
  EXPECT_EQ(text.find("catalog"), std::string::npos) << text;
  TestReport back = TestReportFromJson(ParseJson(text));
  EXPECT_TRUE(back.ok);
  ASSERT_EQ(back.checks.size(), 1u);
  EXPECT_EQ(back.checks[0].detail, "a.csv");
  EXPECT_FALSE(back.snapshot.has_value());
}

TEST(Records, MalformedStoredSnapshotIsInvalidArgument) {
  // Each text is well-formed JSON with one wrong shape: an array for the whole record, a time that
  // does not parse, a string for a flag, and an object where a list belongs.
  const char* cases[] = {R"([])", R"({"tested_at":"yesterday"})", R"({"read_only":"yes"})",
                         R"({"catalog":{"tables":{}}})"};
  for (const char* text : cases) {
    EXPECT_THROW(SnapshotFromJson(ParseJson(text)), InvalidArgument) << text;
  }
}

// A date column's first and last year come back as they went; a column without them has none.
TEST(Records, DateColumnYearsRoundTrip) {
  Snapshot snapshot;
  Column played;
  played.name = "played";
  played.kind = "date";
  // The two years differ, so a mix-up of first and last would show.
  played.first_year = 2011;
  played.last_year = 2012;
  Column region;
  region.name = "region";
  region.kind = "text";
  Table table;
  table.name = "ds_1_games";
  table.columns = {played, region};
  snapshot.catalog.tables.push_back(table);
  Snapshot back = SnapshotFromJson(ParseJson(ks::ToJson(ToJson(snapshot))));
  ASSERT_EQ(back.catalog.tables.size(), 1u);
  ASSERT_EQ(back.catalog.tables[0].columns.size(), 2u);
  EXPECT_EQ(back.catalog.tables[0].columns[0].first_year, 2011);
  EXPECT_EQ(back.catalog.tables[0].columns[0].last_year, 2012);
  // The text column was given no years, and must not gain a zero year on the way.
  EXPECT_FALSE(back.catalog.tables[0].columns[1].first_year.has_value());
}

}  // namespace
}  // namespace ks::plugin
