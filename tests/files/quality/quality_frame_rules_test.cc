/*
 * Checks how a user's own rules are tested against rows and turned into issues. Violations answers
 * for one rule with a mask of breaking rows, an optional error and extra facts; RuleIssues runs a
 * list of rules and builds the titles, severity and impact from such answers. A rule that cannot
 * be checked must give an error and never a mask that looks like a result. Master lists are
 * expected to be placed in the rule under _master before the check, since Violations takes no
 * other source for them.
 */
#include <gtest/gtest.h>

#include "files/quality/checks.h"
#include "files/quality/rules.h"

namespace ks::files::quality {
namespace {

core::Rows OneColumn(const char* name, const std::vector<std::string>& cells) {
  core::Rows rows({name});
  for (const std::string& cell : cells) rows.AddRow({cell});
  return rows;
}

// Every rule gets the id 7 and column V unless told otherwise, so issue ids in these tests repeat.
// Passing {} for params makes them null, which the checks must also accept.
Json Rule(std::string kind, Json params = Json::object(), std::string column = "V") {
  return {{"id", 7},
          {"column_name", column},
          {"kind", kind},
          {"description", "values behave"},
          {"params", params}};
}

Mask Marks(std::initializer_list<int> flags) {
  Mask out;
  for (int flag : flags) out.push_back(flag != 0);
  return out;
}

// Blank cells break only the not_blank rule; the other kinds pass over them. A column missing from
// the table reads as blank in each row, so not_blank marks them all, and a kind that is not known
// marks nothing and gives no error.
TEST(Violations, KindsMarkTheBreakingRows) {
  const core::Rows rows = OneColumn(
      "V", {"", "  ", "-5", "250", "n/a", "50", "ABC", "ABCD", "north", "SOUTH", "north"});
  struct Case {
    const char* label;
    Json rule;
    Mask want;
  } cases[] = {
      {"not blank", Rule("not_blank"), Marks({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"range", Rule("range", {{"min", 0}, {"max", 100}}),
       Marks({0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"range min only", Rule("range", {{"min", "0"}}), Marks({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"allowed", Rule("allowed_values", {{"values", {"North", "South", "ABC"}}}),
       Marks({0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0})},
      {"unique", Rule("unique"), Marks({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1})},
      {"pattern", Rule("pattern", {{"regex", "[A-Z]{3}"}}),
       Marks({0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1})},
      {"unknown kind", Rule("sometimes"), Marks({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"missing column", Rule("not_blank", {}, "W"), Marks({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
  };
  for (const Case& c : cases) {
    const RuleCheck check = Violations(c.rule, rows, nullptr);
    EXPECT_FALSE(check.error) << c.label;
    EXPECT_EQ(check.marks, c.want) << c.label;
    EXPECT_EQ(check.extra, Json::object()) << c.label;
  }
  // Given filled marks decide what counts as filled.
  const Mask filled(11, true);
  // The cells at 0 and 1 are blank, yet nothing is marked, because the caller's mask says they are
  // filled.
  EXPECT_EQ(Violations(Rule("not_blank"), rows, &filled).marks, Mask(11, false));
}

// The bounds belong to the range, so 2024-01-01 passes, while the days just before and just after
// 2024 are marked. "soon" is no date and is left alone.
TEST(Violations, DateRanges) {
  const core::Rows rows = OneColumn("V", {"2023-12-31", "2024-01-01", "2025-01-01", "soon"});
  const RuleCheck check =
      Violations(Rule("range", {{"dates", true}, {"min", "2024-01-01"}, {"max", "2024-12-31"}}),
                 rows, nullptr);
  EXPECT_FALSE(check.error);
  EXPECT_EQ(check.marks, Marks({1, 0, 1, 0}));
  // A bound that is not a real date stops the check with its reason: 2024 is a leap year, so
  // February ends at 29. The mask keeps its full length of 4 with nothing marked, so callers can
  // still index it by row.
  struct Case {
    const char* min;
    const char* error;
  } errors[] = {
      {"2024-02-30", "day 30 must be in range 1..29 for month 2 in year 2024"},
      {"2024/01/01", "Invalid isoformat string: '2024/01/01'"},
      {"0000-01-01", "year must be in 1..9999, not 0"},
      {"2023-13-01", "month must be in 1..12, not 13"},
  };
  for (const Case& c : errors) {
    const RuleCheck bad =
        Violations(Rule("range", {{"dates", true}, {"min", c.min}}), rows, nullptr);
    EXPECT_EQ(bad.error, c.error);
    EXPECT_EQ(bad.marks, Mask(4, false));
  }
  // An empty bound counts as no bound, not as a bad date.
  EXPECT_FALSE(Violations(Rule("range", {{"dates", true}, {"min", ""}}), rows, nullptr).error);
}

TEST(Violations, PatternThatDoesNotCompile) {
  const RuleCheck check =
      Violations(Rule("pattern", {{"regex", "[A-Z"}}), OneColumn("V", {"A"}), nullptr);
  ASSERT_TRUE(check.error);
  EXPECT_TRUE(check.error->starts_with("the pattern could not be used: ")) << *check.error;
}

// Value n is written n % 3 + 1 times, so four values come once, four twice and four three times: 4
// × (1 + 2 + 3) = 24 unknown rows, after one known row.
TEST(Violations, MasterLists) {
  std::vector<std::string> cells = {"known"};
  for (int value = 0; value < 12; ++value) {
    for (int repeat = 0; repeat <= value % 3; ++repeat)
      cells.push_back("u" + std::to_string(value));
  }
  const core::Rows rows = OneColumn("V", cells);
  Json rule = Rule("in_master");
  // No _master entry means the list was not read, which is an error. A null entry means the
  // dataset is gone, which gives a note, no error and no marks.
  EXPECT_EQ(Violations(rule, rows, nullptr).error, "the master list was not read for this check");
  rule["_master_error"] = "the master file is gone";
  EXPECT_EQ(Violations(rule, rows, nullptr).error, "the master file is gone");
  rule.erase("_master_error");
  rule["_master"] = nullptr;
  const RuleCheck gone = Violations(rule, rows, nullptr);
  EXPECT_FALSE(gone.error);
  EXPECT_EQ(gone.extra, (Json{{"note", "The master dataset no longer exists."}}));
  EXPECT_EQ(gone.marks, Mask(cells.size(), false));

  rule["_master"] = MasterRecord({"stores.csv", {"known"}});
  const RuleCheck check = Violations(rule, rows, nullptr);
  EXPECT_FALSE(check.error);
  EXPECT_EQ(std::count(check.marks.begin(), check.marks.end(), true), 24);
  EXPECT_EQ(check.extra["distinct_unknown"], 12);
  EXPECT_EQ(check.extra["master"], "stores.csv");
  const Json& examples = check.extra["unknown_examples"];
  // Only eight of the twelve unknown values are listed, most frequent first and then in order of
  // appearance: u2, u5, u8, u11 with three rows, then u1 onwards with two. The single ones drop
  // off.
  ASSERT_EQ(examples.size(), 8u);
  EXPECT_EQ(examples[0], (Json{{"value", "u2"}, {"rows", 3}}));
  EXPECT_EQ(examples[1], (Json{{"value", "u5"}, {"rows", 3}}));
  EXPECT_EQ(examples[4], (Json{{"value", "u1"}, {"rows", 2}}));
}

// Unlike Num, this reads numbers out of text, and it tells "no number" apart from 0 by returning
// nullopt.
TEST(FloatOf, ReadsNumbersAndTexts) {
  EXPECT_EQ(FloatOf(Json(3)), 3);
  EXPECT_EQ(FloatOf(Json("2.5")), 2.5);
  EXPECT_EQ(FloatOf(Json(true)), 1);
  EXPECT_EQ(FloatOf(Json("ten")), std::nullopt);
  EXPECT_EQ(FloatOf(Json(nullptr)), std::nullopt);
  EXPECT_EQ(FloatOf(Json::array()), std::nullopt);
}

core::ColumnGuess RuleGuess(std::string name) {
  core::ColumnGuess guess;
  guess.original_name = std::move(name);
  return guess;
}

// Six rules give four issues. The rule on Nowhere is skipped because the table has no such column,
// even though its pattern is broken, and the allowed_values rule finds only North, South and
// blanks, so it has nothing to report.
TEST(RuleIssues, OneIssuePerBrokenOrUncheckableRule) {
  Internals internals;
  auto rows = std::make_shared<core::Rows>(std::vector<std::string>{"Region", "Sales"});
  for (auto [region, sales] : std::vector<std::pair<const char*, const char*>>{
           {"North", "10"}, {"", "30"}, {" ", "20"}, {"", "40"}, {"South", "0"}}) {
    rows->AddRow({region, sales});
  }
  internals.rows = rows;
  internals.numbers["Sales"] = {{10, 30, 20, 40, 0}, Mask(5, true)};
  const std::vector<core::ColumnGuess> columns = {RuleGuess("Region"), RuleGuess("Sales")};
  // The same rule with the action quarantine must differ in severity and recommended fix only
  // through that action.
  Json quarantine = Rule("not_blank", {}, "Region");
  quarantine["action"] = "quarantine";
  const Json rules = Json::array({
      Rule("not_blank", {}, "Region"),
      quarantine,
      Rule("pattern", {{"regex", "("}}, "Nowhere"),
      Rule("pattern", {{"regex", "("}}, "Region"),
      Rule("allowed_values", {{"values", {"North", "South"}}}, "Region"),
      Json{{"column_name", "Region"}, {"kind", "not_blank"}},
  });
  const Issues issues = RuleIssues(rules, columns, internals, 5, {"Sales"});
  ASSERT_EQ(issues.size(), 4u);
  const Json& first = issues[0].j;
  EXPECT_EQ(first["id"], "rule.7");
  EXPECT_EQ(first["kind"], "rule_violation");
  EXPECT_EQ(first["dimension"], "completeness");
  EXPECT_EQ(first["severity"], "medium");
  EXPECT_EQ(first["title"], "Region: 3 rows are breaking your rule");
  EXPECT_EQ(first["detail"], "Your rule: values behave.");
  EXPECT_EQ(first["rows"], 3);
  // Rows 2 to 4 are blank, 3 of 5, hence 60%. Their sales are 30 + 20 + 40 = 90 out of 100, hence
  // the impact. Row numbers in examples start at 1 while the mask starts at 0.
  EXPECT_EQ(first["rows_pct"], 60.0);
  EXPECT_EQ(first["fix"]["recommended"], "keep");
  EXPECT_EQ(first["examples"][0], (Json{{"row", 2}, {"value", ""}}));
  EXPECT_EQ(first["impact"], (Json{{"measure", "Sales"}, {"value", 90.0}, {"pct", 90.0}}));
  EXPECT_EQ(issues[0].mask, Marks({0, 1, 1, 1, 0}));
  EXPECT_EQ(issues[1].j["id"], "rule.7");
  EXPECT_EQ(issues[1].j["severity"], "high");
  EXPECT_EQ(issues[1].j["fix"]["recommended"], "quarantine");
  const Json& error = issues[2].j;
  EXPECT_EQ(error["kind"], "rule_error");
  EXPECT_EQ(error["severity"], "info");
  EXPECT_EQ(error["dimension"], "validity");
  EXPECT_EQ(error["title"], "Rule could not be checked: values behave");
  EXPECT_TRUE(error["detail"].get<std::string>().starts_with("the pattern could not be used: "));
  // An error marks no rows, so its mask is empty and not a run of false.
  EXPECT_TRUE(issues[2].mask.empty());
  // The last rule breaks no row; a rule without an id would be rule.None.
  EXPECT_EQ(issues[3].j["id"], "rule.None");
}

// S9 and S8 are the two unknown values. Their examples stand for a value and its row count, not
// for a single row, so row is null.
TEST(RuleIssues, MasterListDetail) {
  Internals internals;
  auto rows = std::make_shared<core::Rows>(std::vector<std::string>{"Store"});
  for (const char* store : {"S1", "S9", "S9", "S8"}) rows->AddRow({store});
  internals.rows = rows;
  Json rule = Rule("in_master", {}, "Store");
  rule["_master"] = MasterRecord({"stores.csv", {"S1"}});
  const Issues issues = RuleIssues(Json::array({rule}), {RuleGuess("Store")}, internals, 4, {});
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].j["dimension"], "consistency");
  EXPECT_EQ(
      issues[0].j["detail"],
      "Your rule: values behave. 2 different values are not in stores.csv \u2014 sales against "
      "them drop out of anything joined to it.");
  EXPECT_EQ(issues[0].j["examples"], Json::array({{{"row", nullptr}, {"value", "S9 (2 rows)"}},
                                                  {{"row", nullptr}, {"value", "S8 (1 rows)"}}}));
}

}  // namespace
}  // namespace ks::files::quality
