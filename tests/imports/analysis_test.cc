// The issue model, date readings, the wizard's own checks and the item analysis.
#include "imports/analysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/quality/analyse.h"
#include "imports/date_readings.h"
#include "imports/fixture.h"
#include "imports/issue_model.h"
#include "imports/plan.h"

namespace ks::imports {
namespace {

using files::core::ColumnGuess;
using files::core::Parsed;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A read file of text cells with one guessed type per column.
Parsed MakeParsed(std::vector<std::pair<std::string, std::string>> columns,
                  std::vector<std::vector<std::string>> rows) {
  Parsed parsed;
  std::vector<std::string> names;
  for (const auto& [name, type] : columns) {
    names.push_back(name);
    parsed.columns.push_back(
        ColumnGuess{.original_name = name, .suggested_name = name, .duck_db_type = type});
  }
  parsed.rows = files::core::Rows(names);
  for (const auto& row : rows) {
    std::vector<std::string_view> cells;
    // The rows hold views, and `rows` ends with this call, so the view that Keep returns is stored
    // instead of one into the argument.
    for (const std::string& cell : row) cells.push_back(parsed.rows.Keep(cell));
    parsed.rows.data.push_back(cells);
  }
  return parsed;
}

// Turns a flat list into rows of one cell each, the shape MakeParsed needs for a file with a
// single column.
std::vector<std::vector<std::string>> Column(std::vector<std::string> cells) {
  std::vector<std::vector<std::string>> out;
  for (auto& cell : cells) out.push_back({std::move(cell)});
  return out;
}

// Returns the first match as a pointer into `issues`, so it is valid only while that vector lives.
// Where a test passes a temporary vector, it may do no more than compare the result with null in
// the same statement.
const Issue* Find(const std::vector<Issue>& issues, std::string_view kind) {
  for (const Issue& issue : issues) {
    if (issue.kind == kind) return &issue;
  }
  return nullptr;
}

// The own-check issue of `kind`, or none.
std::optional<Issue> OwnIssue(const Parsed& parsed, std::string_view kind) {
  std::vector<Issue> issues = OwnChecks(parsed);
  const Issue* found = Find(issues, kind);
  // The issue is copied out because the vector it sits in is destroyed on return.
  return found ? std::optional<Issue>(*found) : std::nullopt;
}

// Two kinds of "nothing" are kept apart: examples and options stay in the JSON as an empty list
// and a null, while an unset column, impact or no_change leaves its key out altogether.
TEST(IssueModel, JsonSendsEmptyExamplesAsListAndNoOptionsAsNull) {
  Issue issue{.id = "a", .kind = "blanks"};
  Json json = ToJson(issue);
  EXPECT_EQ(json["examples"], Json::array());
  EXPECT_TRUE(json["options"].is_null());
  EXPECT_FALSE(json.contains("column"));
  EXPECT_FALSE(json.contains("impact"));
  EXPECT_FALSE(json.contains("no_change"));
  issue.options.push_back({.action = "keep", .label = "Keep"});
  EXPECT_EQ(ToJson(issue)["options"][0]["action"], "keep");
}

TEST(IssueModel, KindTables) {
  EXPECT_TRUE(IsNeedsKind("mixed_currency"));
  EXPECT_FALSE(IsNeedsKind("blanks"));
  EXPECT_TRUE(IsAutoKind("header_row"));
  EXPECT_EQ(KindIcon("personal_data"), "person");
  // Unknown input gets a fallback and not an error: an unlisted kind has the "info" icon, and a
  // currency without a symbol gives an empty string.
  EXPECT_EQ(KindIcon("no_such_kind"), "info");
  EXPECT_EQ(CurrencySymbol("INR"), "₹");
  EXPECT_EQ(CurrencySymbol("CHF"), "");
}

TEST(DateReadings, ClassesOfValues) {
  Parsed parsed =
      MakeParsed({{"When", "VARCHAR"}},
                 Column({"03/04/2024", "13/04/2024", "04/13/2024", "04/04/2024", "2024-03-05",
                         "soon", "  ", "05/06/2024", "07/08/2024", "09/10/2024", "11/12/2024"}));
  DateEvidence evidence = DateBuckets(parsed, "When");
  // One class per row: 0 blank, 1 clear, 2 only day first, 3 only month first, 4 either way, 5 not
  // a date. 04/04/2024 is class 1 because both readings give the same day.
  EXPECT_THAT(evidence.classes, ElementsAre(4, 2, 3, 1, 1, 5, 0, 4, 4, 4, 4));
  EXPECT_EQ(evidence.ambiguous, 5);
  // Five rows are ambiguous (0, 7, 8, 9 and 10), but only the first three are kept as examples,
  // while the count still covers all five.
  EXPECT_THAT(evidence.idx_amb, ElementsAre(0, 7, 8));
  EXPECT_EQ(evidence.ex_amb, "03/04/2024");
  EXPECT_EQ(evidence.none, 1);
  // The clear ones are 04/04/2024 and 2024-03-05; dates that fit just one order, such as
  // 13/04/2024, are not counted here.
  EXPECT_EQ(evidence.clear, 2);

  // A column that is not in the file gives zero counts and does not throw.
  DateEvidence missing = DateBuckets(parsed, "Other");
  EXPECT_THAT(missing.classes, ::testing::Each(0));
  EXPECT_EQ(missing.ambiguous + missing.clear + missing.none, 0);
}

TEST(DateReadings, ReadingsUnderEachOption) {
  struct Case {
    std::string value, action, recommended;
    int date_class;
    std::string date, reason;
  };
  // A chosen order is never swapped for the other one: 13/04/2024 under month_first gets no date,
  // although day first would fit. Under keep, 03/04/2024 is read day first, as 3 April. Setting
  // aside also leaves the date empty, and the reason then tells which orders would have fitted.
  const Case cases[] = {
      {"13/04/2024", "month_first", "", 2, "", "Only day first fits: set aside"},
      {"13/04/2024", "keep", "", 2, "13 Apr 2024", "Day over 12, so day first"},
      {"03/04/2024", "set_aside", "month_first", 4, "", "Could be either: set aside"},
      {"04/13/2024", "set_aside", "day_first", 3, "", "Only month first fits: set aside"},
      {"03/04/2024", "day_first", "", 4, "3 Apr 2024", "Could be either, read day first"},
      {"03/04/2024", "month_first", "", 4, "4 Mar 2024", "Could be either, read month first"},
      {"03/04/2024", "keep", "", 4, "3 Apr 2024", "Could be either: read the first way that fits"},
      {"2024-03-05", "keep", "", 1, "5 Mar 2024", "Already clear"},
      {"soon", "keep", "", 5, "", "Not a date"},
  };
  for (const Case& c : cases) {
    DateReading reading = ReadDate(c.value, c.action, c.recommended, c.date_class);
    EXPECT_EQ(reading.date, c.date) << c.value << " " << c.action;
    EXPECT_EQ(reading.reason, c.reason) << c.value << " " << c.action;
  }
  EXPECT_EQ(LongDate({2025, 1, 1}), "1 Jan 2025");
  // An empty date has no month to name, so it comes out in the all-zero numeric form.
  EXPECT_EQ(LongDate({}), "0000-00-00");
}

TEST(OwnChecks, HeaderRowBelowTheFirst) {
  Parsed parsed = MakeParsed({{"A", "VARCHAR"}}, Column({"x"}));
  EXPECT_EQ(Find(OwnChecks(parsed), "header_row"), nullptr);
  // The index counts from 0 and the texts count from 1: index 1 is "row 2", with one row above it.
  // Index 2 is checked as well because the sentence changes to the plural.
  parsed.header_row_index = 1;
  std::optional<Issue> one = OwnIssue(parsed, "header_row");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->detail,
            "The column names are on row 2; the 1 row above it (a title or group headings) is not "
            "data and was left out.");
  EXPECT_EQ(one->where, "rows 1 to 2");
  parsed.header_row_index = 2;
  EXPECT_EQ(OwnIssue(parsed, "header_row")->detail,
            "The column names are on row 3; the 2 rows above it (a title or group headings) are "
            "not data and were left out.");
}

TEST(OwnChecks, RowCounters) {
  struct Case {
    std::vector<std::string> cells;
    std::string name;
    std::string kind;  // the issue found, or empty
  };
  // A counter starts at 0 or 1 and goes up by exactly one on each row. Two rows are too few to
  // tell, a blank cell breaks the run, and "3.0" does not count as a whole number even though its
  // value fits.
  const Case cases[] = {
      {{"1", "2", "3", "4"}, "No", "row_counter"},
      {{"0", "1", "2"}, "Unnamed: 0", "row_counter"},
      {{"2", "3", "4"}, "No", ""},
      {{"1", "2", "4"}, "No", ""},
      {{"1", "2"}, "No", ""},
      {{"1", "2", ""}, "No", ""},
      {{"1", "2", "3.0"}, "No", ""},
  };
  for (const Case& c : cases) {
    Parsed parsed = MakeParsed({{c.name, "BIGINT"}}, Column(c.cells));
    std::vector<Issue> issues = OwnChecks(parsed);
    const Issue* counter = Find(issues, "row_counter");
    EXPECT_EQ(counter != nullptr, c.kind == "row_counter") << c.cells.size();
    // The column "Unnamed: 0" would also qualify as having no heading; being a counter takes
    // precedence, so the user gets one issue about it and not two.
    EXPECT_EQ(Find(issues, "unnamed_column"), nullptr);
  }
  Parsed parsed = MakeParsed({{"No", "BIGINT"}}, Column({"1", "2", "3", "4"}));
  const Issue counter = *OwnIssue(parsed, "row_counter");
  EXPECT_EQ(counter.detail,
            "No runs 1, 2, 3 … 4, one more on each row: a counter the program that exported the "
            "file added. Adding it up or grouping by it means nothing.");
  // The examples stop at three, while the text also names the last value, 4, to show where the run
  // ends.
  EXPECT_THAT(counter.examples, ElementsAre("1", "2", "3"));
}

TEST(OwnChecks, UnnamedColumns) {
  // A name like column_7 is treated as a missing heading. `rows` counts the rows that do have a
  // value, so for this empty column it is 0 and there are no examples.
  Parsed empty = MakeParsed({{"column_7", "VARCHAR"}, {"B", "VARCHAR"}}, {{"", "x"}, {"", "y"}});
  const Issue issue = *OwnIssue(empty, "unnamed_column");
  EXPECT_EQ(issue.detail, "The column has no heading in the file and no row has a value in it.");
  EXPECT_EQ(issue.rows, 0);
  EXPECT_EQ(issue.rows_pct, 0);
  EXPECT_THAT(issue.examples, IsEmpty());

  // One filled cell out of four gives 25 percent. The sample is trimmed and its inner quotes are
  // escaped before it is put between quotes in the sentence.
  Parsed some = MakeParsed({{"Unnamed: 3", "VARCHAR"}}, Column({" say \"hi\" ", "", "", ""}));
  const Issue valued = *OwnIssue(some, "unnamed_column");
  EXPECT_EQ(valued.detail,
            "The column has no heading in the file (Unnamed: 3 is the name the export gave it); 1 "
            "of 4 rows have a value (e.g. \"say \\\"hi\\\"\"), and nothing says what it means.");
  EXPECT_EQ(valued.rows_pct, 25);
  // The bare word "Unnamed" has no number after it and is taken as a real heading.
  EXPECT_EQ(Find(OwnChecks(MakeParsed({{"Unnamed", "VARCHAR"}}, Column({""}))), "unnamed_column"),
            nullptr);
}

TEST(OwnChecks, BlanksFromHalfAPercentAndNotEveryRow) {
  // Builds a column whose first `blank` cells hold a single space, so this also checks that white
  // space counts as empty.
  auto blanks_in = [](int blank, int total) {
    std::vector<std::string> cells(total, "x");
    for (int i = 0; i < blank; ++i) cells[i] = " ";
    return Find(OwnChecks(MakeParsed({{"Email", "VARCHAR"}}, Column(cells))), "blanks") != nullptr;
  };
  // The limit is half a percent, inclusive: 4 of 1000 is 0.4 percent and stays silent, 5 of 1000
  // is 0.5 percent and is reported. A column that is blank on every row gives no "blanks" issue.
  EXPECT_FALSE(blanks_in(4, 1000));
  EXPECT_TRUE(blanks_in(5, 1000));
  EXPECT_FALSE(blanks_in(3, 3));
  Parsed parsed = MakeParsed({{"Email", "VARCHAR"}}, Column({"", "a@b", "", "c@d"}));
  const Issue issue = *OwnIssue(parsed, "blanks");
  EXPECT_EQ(issue.title, "Email: 2 rows are empty");
  EXPECT_THAT(issue.row_idx, ElementsAre(0, 2));
  // The examples set a filled cell beside a marker for the empty ones, while row_idx lists just
  // the empty rows, counted from 0.
  EXPECT_THAT(issue.examples, ElementsAre("a@b", "(empty)"));
  EXPECT_EQ(issue.no_change, "keep");
}

TEST(OwnChecks, AmountsTypedAsText) {
  // The marked amounts are all in the first row, one in each of columns A to D. Column E holds
  // "1,000" too, but its guessed type is text, so it is left out.
  Parsed parsed = MakeParsed(
      {{"A", "BIGINT"}, {"B", "DOUBLE"}, {"C", "BIGINT"}, {"D", "BIGINT"}, {"E", "VARCHAR"}},
      {{"1,24,500", "Rs. 300/-", "$5", "INR 7", "1,000"}, {"124500", "2", "3", "4", "x"}});
  const Issue issue = *OwnIssue(parsed, "number_formats");
  // Marked cells are added up over the columns: the file has two rows, yet the count is 4.
  EXPECT_EQ(issue.rows, 4);
  // One issue covers all the columns; the text names two and counts the others, while `columns`
  // holds the full list.
  EXPECT_EQ(issue.where, "A, B and 2 more");
  EXPECT_THAT(issue.examples, ElementsAre("1,24,500", "Rs. 300/-", "$5"));
  EXPECT_THAT(issue.columns, ElementsAre("A", "B", "C", "D"));
}

TEST(OwnChecks, MixedCurrencies) {
  Parsed parsed =
      MakeParsed({{"Amount", "VARCHAR"}}, Column({"₹100", "₹200", "$5", "300", "", "USD n/a"}));
  std::shared_ptr<const CurrencyStat> stat = CurrencyStats(parsed, "Amount");
  ASSERT_NE(stat, nullptr);
  EXPECT_THAT(stat->codes, ElementsAre("INR", "USD"));
  EXPECT_EQ(stat->major, "INR");
  // "300" has no currency mark, so it is counted with the main currency: INR has 2 marked rows and
  // 1 unmarked one, which makes 3 rows and a total of 100 + 200 + 300 = 600.
  EXPECT_EQ(stat->unmarked, 1);
  EXPECT_EQ(stat->rows.at("INR"), 3);
  // Each entry is a position in `codes`, or -1 for a row without an amount. That covers the blank
  // cell and also "USD n/a", which names a currency but has no number.
  EXPECT_THAT(stat->of, ElementsAre(0, 0, 1, 0, -1, -1));
  EXPECT_DOUBLE_EQ(stat->total.at("INR"), 600);

  const Issue issue = *OwnIssue(parsed, "mixed_currency");
  EXPECT_EQ(issue.title, "Amount: amounts in INR and USD");
  EXPECT_EQ(issue.detail,
            "1 row is in US dollars and 3 rows are in rupees. Adding them together gives a number "
            "that means nothing.");
  // With two currencies there are three options, and the conversion asks for a rate as rupees per
  // dollar, from the minor currency into the main one.
  ASSERT_EQ(issue.options.size(), 3u);
  EXPECT_EQ(issue.options[1].label, "Convert US dollars to rupees");
  EXPECT_EQ(issue.options[1].params[0].label, "₹ per $1");
  EXPECT_EQ(issue.options[2].label, "Set the 1 US dollar rows aside");
  EXPECT_THAT(issue.examples, ElementsAre("₹100", "$5"));

  // With three currencies the headline gives their number in place of their names, and two options
  // are offered instead of three.
  Parsed three = MakeParsed({{"Amount", "VARCHAR"}}, Column({"₹1", "$2", "€3"}));
  const Issue more = *OwnIssue(three, "mixed_currency");
  EXPECT_EQ(more.headline, "Amounts are in 3 currencies");
  EXPECT_EQ(more.options.size(), 2u);
  // Equal counts: the code first in text order is the main one.
  Parsed tie = MakeParsed({{"Amount", "VARCHAR"}}, Column({"$1", "₹2"}));
  EXPECT_EQ(CurrencyStats(tie, "Amount")->major, "INR");
}

TEST(FromEngine, ExamplesOptionsAndReasons) {
  // The four examples cover the shapes a record can hold: a row alone, a value with its row,
  // something that is not an object, and a `keep` text.
  const Json record = Json::parse(R"({
    "id": "Amount.invalid", "kind": "invalid_values", "severity": "high", "column": "Amount",
    "title": "3 values are not numbers", "detail": "d", "rows": 3, "rows_pct": 1.5,
    "impact": {"measure": "Amount", "pct": 2.5},
    "examples": [{"row": 14}, {"value": "abc", "row": 20}, "stray", {"keep": "k"}],
    "fix": {"recommended": "quarantine", "options": [
      {"action": "text", "label": "Load as text", "effect": "e"},
      {"action": "quarantine", "label": "Set the rows aside", "effect": "e"}]}})");
  Issue issue = FromEngine(record, Parsed());
  EXPECT_TRUE(issue.engine);
  // A value is shown in preference to its row number, an example with only a row becomes "row 14",
  // and the stray string is skipped.
  EXPECT_THAT(issue.examples, ElementsAre("row 14", "abc", "k"));
  // The engine counts rows from 1 and the issue from 0, so 14 and 20 become 13 and 19. The example
  // without a row adds nothing.
  EXPECT_THAT(issue.row_idx, ElementsAre(13, 19));
  EXPECT_EQ(issue.icon, "number");
  ASSERT_TRUE(issue.impact);
  EXPECT_EQ(issue.impact->pct, 2.5);
  // The recommendation comes as an action name and is turned into a mark on the option with that
  // action, here the second.
  EXPECT_TRUE(issue.options[1].recommended);
  EXPECT_EQ(issue.options[1].done, "Set aside rows whose Amount is not readable");
  EXPECT_EQ(issue.reason,
            "Setting the rows aside keeps every total right; you can download them and fix them "
            "in the file.");

  // A record with no title, detail, rows or examples must still load.
  const Json plain = Json::parse(R"({"id": "x", "kind": "leading_zeros", "column": "Pin",
    "fix": {"recommended": "text", "options": [
      {"action": "keep", "label": "Load as numbers"},
      {"action": "text", "label": "Keep as text so the zeros survive"}]}})");
  Issue zeros = FromEngine(plain, Parsed());
  // This reason is built from the label of the recommended option, with its first letter made
  // small.
  EXPECT_EQ(zeros.reason, "Recommended: keep as text so the zeros survive.");
  EXPECT_EQ(zeros.no_change, "keep");
  EXPECT_EQ(zeros.headline, "Codes kept as text, so leading zeros survive");

  // The recommended action matches none of the options, so there is no label to build a reason
  // from and it stays empty. Without a column, the issue is said to concern all columns.
  const Json unmatched = Json::parse(R"({"id": "y", "kind": "whitespace",
    "fix": {"recommended": "other", "options": [{"action": "trim", "label": "Trim"}]}})");
  Issue spaces = FromEngine(unmatched, Parsed());
  EXPECT_EQ(spaces.reason, "");
  EXPECT_EQ(spaces.where, "all columns");
  EXPECT_THAT(spaces.examples, IsEmpty());
}

TEST(FromEngine, DateOrderOffersSetAsideUnlessEvidenceExplainsIt) {
  Json record = Json::parse(R"({"id": "d", "kind": "date_order", "column": "When",
    "fix": {"recommended": "month_first", "options": [
      {"action": "keep", "label": "Keep"}, {"action": "day_first", "label": "Day first"},
      {"action": "month_first", "label": "Month first"}]}})");
  Issue issue = FromEngine(record, Parsed());
  // The record brings three options and set_aside is added after them, so the order the engine
  // gave stays as it was.
  ASSERT_EQ(issue.options.size(), 4u);
  EXPECT_EQ(issue.options.back().action, "set_aside");
  // Unlike leading_zeros above, this kind gets no no_change action, although "keep" is among its
  // options.
  EXPECT_EQ(issue.no_change, "");
  EXPECT_EQ(issue.headline, "Dates are written two ways");
  EXPECT_THAT(issue.reason, ::testing::StartsWith("Most dates in When that can only be read one "
                                                  "way are month first, so"));

  // Evidence in the record changes three things at once: set_aside is no longer added, the
  // headline is a different one, and the reason opens with the evidence sentence itself.
  record["order_evidence"] = "Twelve dates only read month first.";
  Issue explained = FromEngine(record, Parsed());
  EXPECT_EQ(explained.options.size(), 3u);
  EXPECT_EQ(explained.headline, "Dates could be read two ways");
  EXPECT_THAT(explained.reason, ::testing::StartsWith("Twelve dates only read month first. This"));
}

TEST(FromEngine, TotalRowsNameEveryTotalRow) {
  Parsed parsed;
  // Indexes count from 0, so 20 and 1044 are shown as rows 21 and 1,045. The comma inside 1,045
  // groups thousands; the one followed by a space separates the rows.
  parsed.total_row_indexes = {20, 1044};
  Issue issue =
      FromEngine(Json::parse(R"({"id": "rows.total_rows", "kind": "total_rows"})"), parsed);
  EXPECT_EQ(issue.where, "row 21, 1,045");
  EXPECT_THAT(issue.row_idx, ElementsAre(20, 1044));
}

class AnalyseTest : public testing::ManagerTest {};

TEST_F(AnalyseTest, UnreadableFilesSayWhy) {
  // The message is caught and compared as a whole because it is what the user reads; white space
  // alone counts as an empty file.
  try {
    Analyse(" \n ", "empty.csv", "");
    FAIL() << "no error";
  } catch (const UnreadableFile& e) {
    EXPECT_STREQ(e.what(),
                 "the file could not be read: The uploaded file is empty or contains no readable "
                 "data.");
  }
  // A heading line with no data row under it is refused with the same exception type.
  EXPECT_THROW(Analyse("A,B\n", "header.csv", ""), UnreadableFile);
}

TEST_F(AnalyseTest, NeedsComeFirstAndEachGroupKeepsItsOrder) {
  // Each part of this file is there to cause one issue: the title line gives header_row, the
  // numbers 1 to 4 give row_counter, and the dollar amount among rupees gives mixed_currency.
  const std::string csv =
      "Sales report\n"
      "No,Amount,Note\n"
      "1,₹100,a\n2,₹200,\n3,$5,c\n4,₹7,d\n";
  std::shared_ptr<const Analysis> analysis = Analyse(csv, "report.csv", "");
  std::vector<std::string> kinds;
  for (const Issue& issue : analysis->issues) kinds.push_back(issue.kind);
  // An assertion that ends the test, since front() on an empty list is undefined.
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(analysis->issues.front().kind, "mixed_currency");
  EXPECT_EQ(analysis->issues.front().group, "needs");
  // Ids are made of a scope and a kind: "file" for an issue about the whole file, the column name
  // for an issue about one column.
  const Issue* header = analysis->Find("file.header_row");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->group, "auto");
  const Issue* counter = analysis->Find("No.row_counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->group, "optional");
  // Groups never go back: no "auto" after an "optional".
  bool seen_optional = false;
  for (const Issue& issue : analysis->issues) {
    if (issue.group == "optional") seen_optional = true;
    if (seen_optional) {
      EXPECT_EQ(issue.group, "optional") << issue.id;
    }
  }
  EXPECT_EQ(analysis->format, "delimited");
  EXPECT_EQ(analysis->parsed.sheet, "");
}

TEST_F(AnalyseTest, AnUnnamedEmptyColumnIsReportedOnceAsUnnamed) {
  // The column is both nameless and blank on all four rows, so more than one check could speak up
  // about it; just one issue may remain.
  std::shared_ptr<const Analysis> analysis =
      Analyse("Name,Unnamed: 3,column_9\nx,,\ny,,\nz,,\nw,,\n", "export.csv", "");
  std::vector<std::string> about_unnamed;
  for (const Issue& issue : analysis->issues) {
    if (issue.column == "Unnamed: 3") about_unnamed.push_back(issue.kind);
  }
  EXPECT_THAT(about_unnamed, ElementsAre("unnamed_column"));
  EXPECT_NE(analysis->Find("column_9.unnamed"), nullptr);
  // by_id stores positions in `issues`, so any code that sorts or removes issues has to do so
  // before the index is filled, or fill it again.
  for (const auto& [id, index] : analysis->by_id) EXPECT_EQ(analysis->issues[index].id, id);
}

TEST_F(AnalyseTest, AWorkbookReadWithoutASheetNameGetsItsFirstSheet) {
  Upload book =
      Workbook("b.xlsx", {{"First", {{"A", "B"}, {"x", "1"}}}, {"Second", {{"A"}, {"y"}}}});
  // The empty sheet name is replaced by the name of the sheet that was read, while `sheets` still
  // lists both for the user to choose from.
  std::shared_ptr<const Analysis> analysis = Analyse(book.raw, "b.xlsx", "");
  EXPECT_EQ(analysis->parsed.sheet, "First");
  EXPECT_EQ(analysis->sheets.size(), 2u);
  EXPECT_EQ(analysis->format, "excel");
}

// The profiling evidence reads the analysis's own rows rather than a second copy of them, and
// the plan made from it still sees every cell.
TEST_F(AnalyseTest, TheEvidenceReadsTheAnalysisRowsInPlace) {
  std::shared_ptr<const Analysis> analysis =
      Analyse("Region,Amount\nNorth, 10\nSouth,20\nEast,x\n", "rows.csv", "");
  // The pointer form of any_cast gives null when another type is stored and does not throw, which
  // is why the check for null comes before the first use.
  const auto* evidence =
      std::any_cast<std::shared_ptr<files::quality::Evidence>>(&analysis->parsed.internal);
  ASSERT_NE(evidence, nullptr);
  // Compares addresses and not contents: equal rows in a second copy would fail here.
  EXPECT_EQ((*evidence)->internals.rows.get(), &analysis->parsed.rows);
  std::shared_ptr<const Plan> plan = MakePlan(*analysis, {});
  EXPECT_EQ(plan->read, 3);
  // The "x" in Amount may be loaded or set aside, so the sum is checked: no row may vanish or
  // appear twice.
  EXPECT_EQ(plan->rows.Len() + plan->quarantine.size(), 3u);
}

}  // namespace
}  // namespace ks::imports
