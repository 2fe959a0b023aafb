/*
 * Applies chosen fixes to a hand-built file and checks the fixed rows, the log of changed cells,
 * the rows set aside and the overrides for column settings. Each case puts issues, and any maps
 * the fix needs, into the evidence, as an analysis would, and then passes decisions that pair an
 * issue id with an action. Fixes run in an order of their own, whatever the order of the
 * decisions, and one builds on the result of another. The plain call leaves the read file as it
 * was, while a second variant takes over its rows and must give the same result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "files/quality/analyse.h"
#include "files/quality/fixes.h"

namespace ks::files::quality {
namespace {

using Types = std::map<std::string, std::string, std::less<>>;

// A read file with one column per name and the given issues left by an
// analysis.
struct File {
  core::Parsed parsed;
  // A plain pointer to the object that parsed.internal owns, kept so that a case can still edit
  // the evidence. It is valid as long as parsed holds on to it.
  Evidence* evidence = nullptr;

  File(std::vector<std::string> cols, const std::vector<std::vector<std::string>>& rows) {
    parsed.rows = core::Rows(cols);
    for (const auto& row : rows) {
      std::vector<std::string_view> cells;
      // Cells are views, and the strings passed in are often temporaries, so Keep is used to get a
      // view that lasts as long as the rows.
      for (const std::string& cell : row) cells.push_back(parsed.rows.Keep(cell));
      parsed.rows.data.push_back(cells);
    }
    // Row numbers start at 7 on purpose, so that a result numbered from 1 can be told apart from
    // one that carried the numbers over.
    parsed.rows.num = std::vector<int64_t>{};
    for (size_t i = 0; i < rows.size(); ++i)
      parsed.rows.num->push_back(static_cast<int64_t>(i) + 7);
    parsed.profile = {{"rows", rows.size()}, {"columns", Json::object()}};
    // Text is the default type; a case that needs another one overwrites it in the profile.
    for (const std::string& col : cols) parsed.profile["columns"][col] = {{"type", "VARCHAR"}};
    auto held = std::make_shared<Evidence>();
    evidence = held.get();
    parsed.internal = held;
  }

  // The mask may be shorter than the file, or empty; rows beyond its end count as not flagged.
  // Category and severity are the same for every issue added here.
  void Add(std::string id, std::string kind, std::optional<std::string> column, Mask mask = {},
           std::string title = "") {
    IssueContent content;
    content.column = std::move(column);
    content.title = std::move(title);
    content.mask = std::move(mask);
    evidence->quality.issues.push_back(NewIssue(id, kind, "validity", "medium", content));
  }

  FixResult Fix(const Decisions& decisions, const Types& types = {}) const {
    return ApplyFixes(parsed, decisions, types);
  }
};

// Copies the cells into strings of their own, so the outcome can be compared without regard to who
// holds the text.
std::vector<std::string> Column(const core::Rows& rows, const char* name) {
  std::vector<std::string> out;
  for (std::string_view cell : rows.Column(name)) out.emplace_back(cell);
  return out;
}

TEST(ApplyFixes, NoDecisionsCopiesTheRows) {
  File file({"A"}, {{"x"}, {"y"}, {"z"}});
  file.Add("A.ws", "whitespace", "A", {true, true, true});
  const FixResult r = file.Fix({});
  EXPECT_EQ(Column(r.rows, "A"), (std::vector<std::string>{"x", "y", "z"}));
  // The read rows were numbered from 7, but the fixed rows count from 1.
  EXPECT_EQ(r.rows.RowNum(0), 1);
  EXPECT_EQ(r.rows.RowNum(2), 3);
  EXPECT_TRUE(r.quarantine.empty());
  EXPECT_TRUE(r.changes.empty());
  EXPECT_TRUE(r.column_overrides.empty());
  EXPECT_EQ(r.applied, Json::array());

  // Choosing "keep" equals not deciding: it changes nothing and is not listed as applied.
  const FixResult kept = file.Fix({{"A.ws", "keep"}});
  EXPECT_TRUE(kept.changes.empty());
  EXPECT_EQ(kept.applied, Json::array());
}

TEST(ApplyFixes, PersonalDataProtectOrMask) {
  File file({"Mobile"}, {{"98765 43210"}, {" "}, {"XXXX1234"}});
  file.parsed.profile["columns"]["Mobile"]["personal_data"] = {{"personal", true},
                                                               {"kind", "mobile"}};
  file.Add("Mobile.personal", "personal_data", "Mobile");

  // Protecting leaves the cells alone and only marks the column, taking the kind of personal data
  // from the profile.
  const FixResult protect = file.Fix({{"Mobile.personal", "protect"}});
  EXPECT_EQ(protect.column_overrides.at("Mobile"), (Json{{"pii", "mobile"}, {"protected", true}}));
  EXPECT_TRUE(protect.changes.empty());
  EXPECT_EQ(protect.applied.size(), 1u);

  const FixResult mask = file.Fix({{"Mobile.personal", "mask"}});
  // The space is dropped and all but the last four digits are covered: 98765 43210 gives six X and
  // 3210. The blank cell is left alone and gets no change entry.
  EXPECT_EQ(Column(mask.rows, "Mobile"), (std::vector<std::string>{"XXXXXX3210", " ", "XXXX1234"}));
  ASSERT_EQ(mask.changes.size(), 2u);  // even the unchanged masked value is recorded
  EXPECT_EQ(mask.changes[0].data_row, 1);
  // The log must not become a second copy of the personal data, so the old value is replaced by a
  // fixed phrase.
  EXPECT_EQ(mask.changes[0].old_value, "(personal data, not recorded)");
  EXPECT_EQ(mask.changes[0].new_value, "XXXXXX3210");
  EXPECT_EQ(mask.changes[0].fix, "mask personal data");
  EXPECT_EQ(mask.changes[1].data_row, 3);
  // Masked values contain letters, so the column has to be loaded as text.
  EXPECT_EQ(mask.column_overrides.at("Mobile")["duckdb_type"], "VARCHAR");
  // The read file keeps its values.
  EXPECT_EQ(file.parsed.rows.Get(0, "Mobile"), "98765 43210");

  const FixResult drop = file.Fix({{"Mobile.personal", "drop"}});
  EXPECT_EQ(drop.column_overrides.at("Mobile")["drop"], true);
}

TEST(ApplyFixes, TypeGatePassesOverChangedColumns) {
  File file({"Amount"}, {{"1"}, {"x"}});
  file.parsed.profile["columns"]["Amount"]["type"] = "DOUBLE";
  file.Add("Amount.invalid", "invalid_values", "Amount", {false, true});
  // The profile found "x" invalid as a DOUBLE. Once the column is to be loaded as VARCHAR that
  // finding no longer applies, so the fix is skipped and not listed as applied.
  const FixResult gated = file.Fix({{"Amount.invalid", "quarantine"}}, {{"Amount", "VARCHAR"}});
  EXPECT_TRUE(gated.quarantine.empty());
  EXPECT_EQ(gated.applied, Json::array());

  const FixResult same = file.Fix({{"Amount.invalid", "quarantine"}}, {{"Amount", "DOUBLE"}});
  // Quarantine is keyed by the row index from 0, while data_row in a change counts from 1: the
  // second row is 1 here and would be 2 there.
  EXPECT_EQ(same.quarantine,
            (std::map<int64_t, std::vector<std::string>>{{1, {"Amount: not a valid double"}}}));
  // With no types passed the fix goes ahead. Blanking creates empty cells, so the column must also
  // be marked as nullable.
  const FixResult blank = file.Fix({{"Amount.invalid", "blank"}});
  EXPECT_EQ(Column(blank.rows, "Amount"), (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(blank.column_overrides.at("Amount")["nullable"], true);
  EXPECT_EQ(blank.changes[0].fix, "blank invalid value");
}

TEST(ApplyFixes, SerialDaysBecomeDates) {
  File file({"Date"}, {{"45,292"}, {"n/a"}, {""}});
  file.Add("Date.excel_serial", "excel_serial_dates", "Date");
  const FixResult r = file.Fix({{"Date.excel_serial", "convert"}});
  // The thousands comma is ignored: 45,292 is Excel day 45292, which is 2024-01-01. Cells that are
  // not day numbers stay as they are and leave no change entry.
  EXPECT_EQ(Column(r.rows, "Date"), (std::vector<std::string>{"2024-01-01", "n/a", ""}));
  EXPECT_EQ(r.column_overrides.at("Date")["duckdb_type"], "DATE");
  ASSERT_EQ(r.changes.size(), 1u);
  EXPECT_EQ(r.changes[0].old_value, "45,292");
  EXPECT_EQ(r.changes[0].fix, "Excel day number to date");
}

TEST(ApplyFixes, FuzzyMergeOfChosenGroups) {
  File file({"City"}, {{"Pune"}, {"Puna "}, {"Mumbai"}, {"Mumbay"}, {"Delhi"}, {"Dehli"}});
  // Each entry is one group that maps a spelling to the one to keep. The action picks groups by
  // position from 0, so "merge:1" means the Mumbai group.
  file.evidence->internals.fuzzy_maps["City"] = {
      {{"Puna", "Pune"}}, {{"Mumbay", "Mumbai"}}, {{"Dehli", "Delhi"}}};
  file.Add("City.fuzzy", "fuzzy_variants", "City");
  // Parts that are not numbers or point past the last group are ignored, so "1, x,7" merges group
  // 1 alone. No list, or an empty one, means all groups. Digits of other scripts count too: U+0662
  // is an Arabic 2 and picks the Delhi group. "Puna " matches its map entry despite the trailing
  // space.
  struct Case {
    const char* action;
    std::vector<std::string> want;
  } cases[] = {
      {"merge:1, x,7", {"Pune", "Puna ", "Mumbai", "Mumbai", "Delhi", "Dehli"}},
      {"merge", {"Pune", "Pune", "Mumbai", "Mumbai", "Delhi", "Delhi"}},
      {"merge:", {"Pune", "Pune", "Mumbai", "Mumbai", "Delhi", "Delhi"}},
      {"merge:\u0662", {"Pune", "Puna ", "Mumbai", "Mumbay", "Delhi", "Delhi"}},
  };
  for (const Case& c : cases) {
    const FixResult r = file.Fix({{"City.fuzzy", c.action}});
    EXPECT_EQ(Column(r.rows, "City"), c.want) << c.action;
  }
}

TEST(ApplyFixes, VariantsMergeAndHiddenAndSpaces) {
  File file({"Zone"}, {{"  North   Zone "}, {"north zone"}, {"South\u00a0Zone\u200b"}, {"East"}});
  file.evidence->internals.variant_maps["Zone"] = {{"north zone", "North Zone"}};
  file.Add("Zone.ws", "whitespace", "Zone", {true, false, false, false});
  file.Add("Zone.hidden", "hidden_chars", "Zone", {false, false, true});
  file.Add("Zone.variants", "variants", "Zone");
  const FixResult r =
      file.Fix({{"Zone.ws", "trim"}, {"Zone.hidden", "clean"}, {"Zone.variants", "merge"}});
  // Trimming also reduces the inner run of spaces to one. In the third cell the no-break space
  // becomes a plain space and the zero-width character goes.
  EXPECT_EQ(Column(r.rows, "Zone"),
            (std::vector<std::string>{"North Zone", "North Zone", "South Zone", "East"}));
  ASSERT_EQ(r.changes.size(), 3u);
  // Hidden characters go first, then spaces, then spellings, although the decisions name the trim
  // first. The list of applied fixes keeps this same order.
  EXPECT_EQ(r.changes[0].fix, "remove hidden characters");
  EXPECT_EQ(r.changes[1].fix, "trim spaces");
  EXPECT_EQ(r.changes[1].old_value, "  North   Zone ");
  EXPECT_EQ(r.changes[2].fix, "merge spellings");
  EXPECT_EQ(r.changes[2].data_row, 2);
  EXPECT_EQ(r.applied.size(), 3u);
  EXPECT_EQ(r.applied[0]["id"], "Zone.hidden");
}

TEST(ApplyFixes, TwoFixesOfOneCellGiveTwoChanges) {
  // The spelling map knows only "north zone", so the cell matches after both earlier fixes: the
  // hidden character goes, then the double space becomes single, then the merge gives "North
  // Zone". In another order the merge would find nothing.
  File file({"Zone"}, {{"north\u200b  zone"}});
  file.evidence->internals.variant_maps["Zone"] = {{"north zone", "North Zone"}};
  file.Add("Zone.hidden", "hidden_chars", "Zone", {true});
  file.Add("Zone.ws", "whitespace", "Zone", {true});
  file.Add("Zone.variants", "variants", "Zone");
  const FixResult r =
      file.Fix({{"Zone.ws", "trim"}, {"Zone.hidden", "clean"}, {"Zone.variants", "merge"}});
  ASSERT_EQ(r.changes.size(), 3u);
  // The entries form a chain in which each old value is the previous new value, so the steps can
  // be followed back to the original cell.
  EXPECT_EQ(r.changes[1].old_value, r.changes[0].new_value);
  EXPECT_EQ(r.changes[2].old_value, "north zone");
  EXPECT_EQ(r.changes[2].new_value, "North Zone");
}

TEST(ApplyFixes, RowsSetAsideCollectReasons) {
  File file({"A", "B"}, {{"1", "x"}, {"1", "x"}, {"Source: ledger", ""}});
  file.Add("rows.notes", "notes_rows", std::nullopt, {false, true, true});
  file.Add("rows.duplicates", "duplicates", std::nullopt, {false, true});
  file.Add("rule.7", "rule_violation", "A", {true}, "A: 1 row is breaking your rule");
  const FixResult r = file.Fix(
      {{"rows.notes", "quarantine"}, {"rows.duplicates", "remove"}, {"rule.7", "quarantine"}});
  // Row 1 is caught twice and keeps both reasons, the duplicate before the note although the note
  // issue was added first. For a broken rule the reason is the title of the issue.
  EXPECT_EQ(
      r.quarantine,
      (std::map<int64_t, std::vector<std::string>>{
          {0, {"A: 1 row is breaking your rule"}},
          {1,
           {"exact repeat of an earlier row (removed)", "a note under the data, not a data row"}},
          {2, {"a note under the data, not a data row"}}}));
  // Setting a row aside only lists it; the row itself stays in the result, so the indexes used as
  // keys still fit.
  EXPECT_EQ(r.rows.Len(), 3u);
}

TEST(ApplyFixes, DateOrderSetsAsideTheOtherOrder) {
  File file({"Order Date"}, {{"25/12/2024"}, {"12/25/2024"}, {"03/04/2024"}});
  DateOrder order;
  // 25/12/2024 can only be day first and 12/25/2024 only month first. 03/04/2024 could be either,
  // so it is in neither mask and is never set aside.
  order.day_first_mask = {true, false, false};
  order.month_first_mask = {false, true, false};
  file.evidence->internals.date_order["Order Date"] = order;
  file.Add("Order Date.date_order", "date_order", "Order Date", {false, true, false});
  const FixResult day = file.Fix({{"Order Date.date_order", "day_first"}});
  EXPECT_EQ(day.quarantine, (std::map<int64_t, std::vector<std::string>>{
                                {1, {"Order Date: date in the other order (month first)"}}}));
  EXPECT_EQ(day.column_overrides.at("Order Date")["date_order"], "dmy");
  // This choice sets aside row 0, which the mask of the issue does not flag: the rows come from
  // the date order masks in the evidence, not from the issue.
  const FixResult month = file.Fix({{"Order Date.date_order", "month_first"}});
  EXPECT_EQ(month.quarantine, (std::map<int64_t, std::vector<std::string>>{
                                  {0, {"Order Date: date in the other order (day first)"}}}));
  EXPECT_EQ(month.column_overrides.at("Order Date")["date_order"], "mdy");
}

TEST(ApplyFixes, CodesAndColumns) {
  File file({"PIN", "Empty"}, {{"781.0", ""}, {"110001", ""}});
  file.Add("PIN.code_as_text", "code_as_text", "PIN", {true, false});
  file.Add("Empty.empty", "empty_column", "Empty");
  file.Add("PIN.month_first", "date_month_first", "PIN");
  const FixResult r = file.Fix(
      {{"PIN.code_as_text", "text"}, {"Empty.empty", "drop"}, {"PIN.month_first", "month_first"}});
  // The ".0" left by reading the code as a number is cut off, and a code without it is unchanged.
  EXPECT_EQ(Column(r.rows, "PIN"), (std::vector<std::string>{"781", "110001"}));
  // Two fixes touch the settings of this column, and the second adds its key without wiping the
  // first.
  EXPECT_EQ(r.column_overrides.at("PIN"),
            (Json{{"duckdb_type", "VARCHAR"}, {"date_order", "mdy"}}));
  EXPECT_EQ(r.column_overrides.at("Empty"), (Json{{"drop", true}}));
  EXPECT_EQ(r.changes[0].fix, "postal code written as a number");
  // Kinds outside the order of application come last.
  EXPECT_EQ(r.applied[0]["id"], "Empty.empty");
}

// Building on the read rows in place of a copy changes nothing in what the fixes give, and the
// fixed rows stay readable once the read file is gone.
TEST(ApplyFixesTakingRows, SameResultAsACopy) {
  const std::vector<Decisions> cases = {
      {},
      {{"Zone.ws", "trim"}},
      {{"Zone.ws", "trim"}, {"Zone.hidden", "clean"}, {"rows.notes", "quarantine"}},
      {{"rows.notes", "quarantine"}, {"Code.empty", "drop"}},
  };
  // Each run needs a fresh file, because taking the rows empties the one it is given.
  auto make = [] {
    auto file = std::make_unique<File>(
        std::vector<std::string>{"Zone", "Code"},
        std::vector<std::vector<std::string>>{
            {"  North ", "1"}, {"South\u200b", "2"}, {"East", "3"}, {"Source: ledger", ""}});
    file->Add("Zone.ws", "whitespace", "Zone", {true, false, false, false});
    file->Add("Zone.hidden", "hidden_chars", "Zone", {false, true, false, false});
    file->Add("rows.notes", "notes_rows", std::nullopt, {false, false, false, true});
    file->Add("Code.empty", "empty_column", "Code");
    return file;
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    // The temporary file is gone at the end of this statement, so the copied result must not
    // depend on it either.
    const FixResult copied = make()->Fix(cases[c]);
    auto file = make();
    FixResult taken = ApplyFixesTakingRows(file->parsed, cases[c], {});
    EXPECT_EQ(file->parsed.rows.Len(), 0u);
    // The file is destroyed before any cell is read. Cells are views, so the result has to hold
    // the storage they point into, or the comparisons below would read freed memory.
    file.reset();
    ASSERT_EQ(taken.rows.cols, copied.rows.cols);
    for (const std::string& col : copied.rows.cols) {
      EXPECT_EQ(Column(taken.rows, col.c_str()), Column(copied.rows, col.c_str()));
    }
    EXPECT_EQ(taken.rows.num, copied.rows.num);
    EXPECT_EQ(taken.quarantine, copied.quarantine);
    EXPECT_EQ(taken.changes.size(), copied.changes.size());
    EXPECT_EQ(taken.column_overrides, copied.column_overrides);
    EXPECT_EQ(taken.applied, copied.applied);
  }
}

TEST(CleanHidden, KeepsTabsAndPlainsNoBreakSpaces) {
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and the "e" would become part of it.
  EXPECT_EQ(CleanHidden("a\u00a0b\u200bc\td\x01"
                        "e\ufeff"),
            "a bc\tde");
  EXPECT_EQ(CleanHidden("line\nnext\r"), "line\nnext\r");
}

TEST(DigitsInt, DigitsOfAnyScript) {
  EXPECT_EQ(DigitsInt("\u0663"), 3);
  EXPECT_EQ(DigitsInt("12"), 12);
  EXPECT_EQ(DigitsInt(""), std::nullopt);
  EXPECT_EQ(DigitsInt("1a"), std::nullopt);
  // Reading stops after ten digits, so the result is ten nines and the "x" behind the twentieth is
  // never reached. In a short text like "1a" the letter is reached and the whole text is refused.
  EXPECT_EQ(DigitsInt("99999999999999999999x"), 9999999999);
}

}  // namespace
}  // namespace ks::files::quality
