/*
 * Checks how a profiled file is boiled down to a small JSON summary and how two such summaries, an
 * earlier upload and the current one, are set against each other. The summary comes from the
 * profile, plus cell values read from the evidence when there is any. The comparison cases skip
 * that step: small builders write summaries by hand, and one of them is wrapped as the stored
 * baseline. Compare then returns a JSON record (schema, rows, totals, categories, date ranges,
 * baseline) and a list of issues worded from the schema part.
 */
#include <gtest/gtest.h>

#include <memory>

#include "file_checks_fixture.h"
#include "files/quality/analyse.h"
#include "files/quality/checks.h"

namespace ks::files::quality {
namespace {

using testing::RowsOf;

TEST(Summarise, KeysValuesAndWhoGetsThem) {
  core::Parsed parsed;
  parsed.filename = "sales.csv";
  // The profile is written by hand and need not agree with the rows below: Code claims 2001
  // distinct values while its cells hold four. Region is the one column expected to list its
  // values; the others are a number, personal data, a text column with very many values and one
  // with none.
  parsed.profile = {
      {"rows", 4},
      {"columns",
       {{"Region",
         {{"type", "VARCHAR"}, {"distinct", 3}, {"filled_pct", 75.0}, {"top_values", {}}}},
        {"Amount", {{"type", "BIGINT"}, {"distinct", 4}, {"sum", 100}, {"min", 1}, {"max", 70}}},
        {"Phone", {{"type", "VARCHAR"}, {"distinct", 4}, {"personal_data", {{"personal", true}}}}},
        {"Code", {{"type", "VARCHAR"}, {"distinct", 2001}}},
        {"Blank", {{"type", "VARCHAR"}, {"distinct", 0}}}}}};
  auto evidence = std::make_shared<Evidence>();
  evidence->internals.rows = std::make_shared<const core::Rows>(RowsOf(
      {"Region", "Amount", "Phone", "Code", "Blank"}, {{" North ", "1", "98765 43210", "A", ""},
                                                       {"South", "9", "98765 43211", "B", ""},
                                                       {"", "20", "98765 43212", "C", ""},
                                                       {"North", "70", "98765 43213", "D", ""}}));
  // The third Region cell is empty and marked as not filled, so it must not turn up among the
  // values.
  evidence->internals.filled["Region"] = {true, true, false, true};
  parsed.internal = evidence;

  const Json summary = Summarise(parsed);
  EXPECT_EQ(summary["rows"], 4);
  EXPECT_EQ(summary["filename"], "sales.csv");
  EXPECT_FALSE(summary.contains("sheet"));
  std::vector<std::string> names;
  // Columns keep the order of the profile, which is not alphabetical here.
  for (const auto& [name, column] : summary["columns"].items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Region", "Amount", "Phone", "Code", "Blank"}));
  // " North " and "North" become one entry once trimmed, so values holds two names while distinct
  // stays at the 3 the profile gave. Measures the profile lacks are written as null rather than
  // left out, so a reader finds the same keys for a text column as for a number.
  EXPECT_EQ(summary["columns"]["Region"], Json::parse(R"({"type": "VARCHAR", "filled_pct": 75.0,
      "distinct": 3, "sum": null, "min": null, "max": null, "looks_like_code": null,
      "values": ["North", "South"]})"));
  EXPECT_EQ(summary["columns"]["Amount"]["sum"], 100);
  EXPECT_FALSE(summary["columns"]["Amount"].contains("values"));
  EXPECT_FALSE(summary["columns"]["Phone"].contains("values"));
  EXPECT_FALSE(summary["columns"]["Code"].contains("values"));
  EXPECT_FALSE(summary["columns"]["Blank"].contains("values"));

  parsed.sheet = "Q1";
  // Without evidence there are no cells to read, so even Region loses its values while the rest of
  // the summary is still built. The sheet key appears now because a sheet name is set.
  parsed.internal.reset();
  const Json without_evidence = Summarise(parsed);
  EXPECT_EQ(without_evidence["sheet"], "Q1");
  EXPECT_FALSE(without_evidence["columns"]["Region"].contains("values"));
}

// Entries of extra are written after the type, so one keyed "type" would replace it.
Json Col(const char* type, Json extra = Json::object()) {
  Json column = {{"type", type}};
  for (const auto& [key, value] : extra.items()) column[key] = value;
  return column;
}

// The columns object is created even for an empty list, so a summary without columns still has the
// key. The row count is Json so that a caller can pass any JSON value.
Json SummaryOf(Json rows, std::initializer_list<std::pair<const char*, Json>> columns) {
  Json summary = {{"rows", std::move(rows)}, {"columns", Json::object()}};
  for (const auto& [name, column] : columns) summary["columns"][name] = column;
  return summary;
}

// Wraps a summary the way Compare receives an earlier upload. Its created_at comes back in the
// record under the name loaded_at.
Json Baseline(Json summary) {
  return {{"summary", std::move(summary)},
          {"filename", "old.csv"},
          {"created_at", "2024-05-01T00:00:00Z"},
          {"dataset_id", 7}};
}

std::vector<std::string> Titles(const Issues& issues) {
  std::vector<std::string> out;
  for (const IssueRec& rec : issues) out.push_back(rec.j["title"].get<std::string>());
  return out;
}

// Each pair fails or passes for its own reason. "Cust Name" and "Customer name" are alike and both
// text, so they pair up; "Qty" and "Quantity" share a type but are not alike enough; "Region" and
// "Regions" are alike but differ in type. Unpaired columns count as removed on one side and added
// on the other, and Notes, being unchanged, appears nowhere.
TEST(Compare, RenamesNeedSimilarNamesAndTheSameType) {
  const Json before = SummaryOf(100, {{"Cust Name", Col("VARCHAR")},
                                      {"Qty", Col("BIGINT")},
                                      {"Region", Col("VARCHAR")},
                                      {"Notes", Col("VARCHAR")}});
  const Json now = SummaryOf(100, {{"Customer name", Col("VARCHAR")},
                                   {"Quantity", Col("BIGINT")},
                                   {"Regions", Col("BIGINT")},
                                   {"Notes", Col("VARCHAR")}});
  const Comparison c = Compare(Baseline(before), now);
  const Json& schema = c.record["schema"];
  EXPECT_EQ(schema["renamed"], Json::parse(R"([{"from": "Cust Name", "to": "Customer name"}])"));
  EXPECT_EQ(schema["removed"], Json::parse(R"(["Qty", "Region"])"));
  EXPECT_EQ(schema["added"], Json::parse(R"(["Quantity", "Regions"])"));
  // Losing a number column is breaking, while losing the plain text column Region is listed as
  // compatible. One breaking entry is enough to make the status "fail".
  EXPECT_EQ(schema["breaking"], Json::parse(R"(["Qty is missing"])"));
  EXPECT_EQ(schema["compatible"],
            Json::parse(R"(["Region is missing", "Quantity is new", "Regions is new",
                            "Cust Name looks renamed to Customer name"])"));
  EXPECT_EQ(schema["status"], "fail");
  EXPECT_EQ(schema["status_label"], "Fail");
  // Issues follow the record: the breaking sentences first, then the compatible ones in their own
  // order, each behind the same prefix.
  EXPECT_EQ(Titles(c.issues),
            (std::vector<std::string>{
                "Compared with last upload: Qty is missing",
                "Compared with last upload: Region is missing",
                "Compared with last upload: Quantity is new",
                "Compared with last upload: Regions is new",
                "Compared with last upload: Cust Name looks renamed to Customer name",
            }));
  const Json& first = c.issues[0].j;
  // The id is built from the sentence itself, so rewording a schema message also changes the id of
  // its issue.
  EXPECT_EQ(first["id"], "schema.Qty is missing");
  EXPECT_EQ(first["kind"], "schema_change");
  EXPECT_EQ(first["severity"], "high");
  EXPECT_EQ(first["detail"],
            "Questions and reports built on the earlier file expect this column as it was.");
  // A schema issue points at no column and no rows, even though its title names a column.
  EXPECT_TRUE(first["column"].is_null());
  EXPECT_EQ(first["rows"], 0);
  EXPECT_EQ(c.issues[1].j["severity"], "info");
  EXPECT_EQ(c.issues[1].j["detail"], "A compatible change, noted so it is not a surprise.");
  EXPECT_EQ(c.record["baseline"], Json::parse(R"({"filename": "old.csv",
      "loaded_at": "2024-05-01T00:00:00Z", "dataset_id": 7})"));

  // Two equally similar candidates: the first in the current file wins.
  const Comparison tie =
      Compare(Baseline(SummaryOf(1, {{"Amount", Col("BIGINT")}})),
              SummaryOf(1, {{"Amount1", Col("BIGINT")}, {"Amount2", Col("BIGINT")}}));
  // A baseline column takes one partner at most, so the candidate that loses the tie is reported
  // as added.
  EXPECT_EQ(tie.record["schema"]["renamed"][0]["to"], "Amount1");
  EXPECT_EQ(tie.record["schema"]["added"], Json::parse(R"(["Amount2"])"));
}

TEST(Compare, TypeChangesAndRemovals) {
  // One column "C" goes through a type change per case. A number or date turning into text is
  // breaking; text turning into a number, or DOUBLE into BIGINT, is only noted.
  struct Case {
    Json before, now;
    std::vector<std::string> breaking, compatible;
    const char* status;
  } cases[] = {
      {Col("BIGINT"), Col("VARCHAR"), {"C changed from BIGINT to VARCHAR"}, {}, "fail"},
      {Col("VARCHAR"), Col("BIGINT"), {}, {"C changed from VARCHAR to BIGINT"}, "warning"},
      {Col("DATE"), Col("VARCHAR"), {"C changed from DATE to VARCHAR"}, {}, "fail"},
      {Col("DOUBLE"), Col("BIGINT"), {}, {"C changed from DOUBLE to BIGINT"}, "warning"},
      {Col("VARCHAR"), Col("VARCHAR"), {}, {}, "pass"},
  };
  for (const Case& c : cases) {
    const Comparison result =
        Compare(Baseline(SummaryOf(1, {{"C", c.before}})), SummaryOf(1, {{"C", c.now}}));
    EXPECT_EQ(result.record["schema"]["breaking"], c.breaking) << c.before << c.now;
    EXPECT_EQ(result.record["schema"]["compatible"], c.compatible);
    // The status follows from the two lists: "fail" with a breaking entry, "warning" with
    // compatible entries alone, "pass" when both are empty.
    EXPECT_EQ(result.record["schema"]["status"], c.status);
  }
  // A lost text column is breaking when it looks like a code, as Id does, and compatible
  // otherwise, as with Note. Removed columns have no new type, so type_changes stays empty.
  const Comparison removed =
      Compare(Baseline(SummaryOf(1, {{"When", Col("DATE")},
                                     {"Id", Col("VARCHAR", {{"looks_like_code", true}})},
                                     {"Note", Col("VARCHAR")}})),
              SummaryOf(1, {}));
  EXPECT_EQ(removed.record["schema"]["breaking"],
            Json::parse(R"(["When is missing", "Id is missing"])"));
  EXPECT_EQ(removed.record["schema"]["compatible"], Json::parse(R"(["Note is missing"])"));
  EXPECT_EQ(removed.record["schema"]["type_changes"], Json::array());
}

TEST(Compare, RowsTotalsCategoriesAndDateRanges) {
  const Json before =
      SummaryOf(200, {{"Loss", Col("BIGINT", {{"sum", -200}})},
                      {"Sales", Col("DOUBLE", {{"sum", 200}})},
                      {"Zero", Col("BIGINT", {{"sum", 0}})},
                      {"Units", Col("DOUBLE", {{"sum", 50}})},
                      {"Store", Col("BIGINT", {{"sum", 50}})},
                      {"Region", Col("VARCHAR", {{"values", {"East", "North", "West"}}})},
                      {"City", Col("VARCHAR", {{"values", {"A"}}})},
                      {"Day", Col("DATE", {{"min", "2024-01-01"}, {"max", "2024-01-31"}})},
                      {"Shipped", Col("DATE", {{"min", "2024-01-02"}, {"max", "2024-02-01"}})}});
  // Zero, Store, City and Shipped are each built to drop out of one section of the record, beside
  // a column that stays in.
  const Json now = SummaryOf(
      250, {{"Loss", Col("BIGINT", {{"sum", -100}})},
            {"Sales", Col("DOUBLE", {{"sum", 100}})},
            {"Zero", Col("BIGINT", {{"sum", 5}})},
            {"Units", Col("BIGINT", {{"sum", 60}})},
            {"Store", Col("BIGINT", {{"sum", 60}, {"looks_like_code", true}})},
            {"Region",
             Col("VARCHAR",
                 {{"values", {"East", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9"}}})},
            {"City", Col("VARCHAR")},
            {"Day", Col("DATE", {{"min", "2024-01-01"}, {"max", "2024-01-31"}})},
            {"Shipped", Col("VARCHAR", {{"min", "x"}, {"max", "y"}})}});
  const Comparison c = Compare(Baseline(before), now);
  EXPECT_EQ(c.record["rows"], Json::parse(R"({"before": 200, "now": 250, "change_pct": 25.0})"));
  // The change is divided by the absolute earlier total: Loss goes from -200 to -100, which is 100
  // / 200 = +50%, a rise and not a fall. Zero is left out, as a total of 0 gives no percentage,
  // and Store because it now looks like a code. Units stays in although its type went from DOUBLE
  // to BIGINT.
  EXPECT_EQ(c.record["totals"], Json::parse(R"([
      {"column": "Loss", "before": -200.0, "now": -100.0, "change_pct": 50.0},
      {"column": "Sales", "before": 200.0, "now": 100.0, "change_pct": -50.0},
      {"column": "Units", "before": 50.0, "now": 60.0, "change_pct": 20.0}])"));
  // The count covers all nine new values, but the examples stop at eight, so N9 is counted and not
  // shown. City has no entry because the current side carries no values to compare.
  EXPECT_EQ(c.record["categories"], Json::parse(R"([{"column": "Region", "new": 9,
      "new_examples": ["N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"],
      "missing": 2, "missing_examples": ["North", "West"]}])"));
  // An unchanged range is still reported. Shipped is text now, so its min and max are not dates
  // and it is skipped.
  EXPECT_EQ(c.record["date_ranges"], Json::parse(R"([{"column": "Day",
      "before": ["2024-01-01", "2024-01-31"], "now": ["2024-01-01", "2024-01-31"]}])"));
}

// A baseline with no summary is treated as having no columns: A counts as new, which gives the
// warning and the single issue. Unknown figures come out as null, not as 0.
TEST(Compare, BaselineWithoutASummary) {
  const Comparison c = Compare({{"filename", "old.csv"}}, SummaryOf(5, {{"A", Col("BIGINT")}}));
  EXPECT_EQ(c.record["schema"]["status"], "warning");
  EXPECT_EQ(c.record["schema"]["added"], Json::parse(R"(["A"])"));
  EXPECT_EQ(c.record["rows"], Json::parse(R"({"before": null, "now": 5, "change_pct": null})"));
  EXPECT_EQ(c.record["baseline"],
            Json::parse(R"({"filename": "old.csv", "loaded_at": null, "dataset_id": null})"));
  EXPECT_EQ(c.record["totals"], Json::array());
  EXPECT_EQ(c.issues.size(), 1u);
}

}  // namespace
}  // namespace ks::files::quality
