/*
 * Checks the issues about a column's type: how it was settled, values that do not convert, Excel
 * day numbers, and dates that lose their time. Most of the work goes into InvalidValuesIssue,
 * whose severity and recommended fix are tested apart. InvalidAmounts builds a column with a
 * chosen number of bad rows and a measure to weigh them, and RecommendedForInvalid derives the bad
 * rows from real cells. In both, the profile's count and the mask in the internals describe the
 * same rows and have to agree.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "quality_column_checks_fixture.h"

namespace ks::files::quality {
namespace {

TEST(TypeDecidedIssue, TellsHowTheTypeWasSettled) {
  ColumnFixture column("Code");
  column.total_rows = 12;
  EXPECT_TRUE(column.Run(TypeDecidedIssue).empty());
  // An empty note is treated like a missing one, so neither raises an issue.
  column.internals.type_notes["Code"] = "";
  EXPECT_TRUE(column.Run(TypeDecidedIssue).empty());
  column.internals.type_notes["Code"] =
      "Looked like numbers in the first rows, but not further down.";
  const Issues issues = column.Run(TypeDecidedIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "Code.type");
  EXPECT_EQ(issue["kind"], "type_decided");
  EXPECT_EQ(issue["severity"], "info");
  EXPECT_EQ(issue["title"], "Code: type set from every row");
  // The note itself becomes the detail, word for word.
  EXPECT_EQ(issue["detail"], "Looked like numbers in the first rows, but not further down.");
  // This is information about the whole column, so no rows are counted, no mask is given and no
  // fix is recommended.
  EXPECT_EQ(issue["rows"], 0);
  EXPECT_TRUE(issue["fix"]["recommended"].is_null());
  EXPECT_TRUE(issues[0].mask.empty());
}

// 200 rows of Amount; `invalid` of them do not read, the first of them
// carrying `weight` of a Sales measure whose other rows carry 1 each.
ColumnFixture InvalidAmounts(int64_t invalid, double weight, int64_t total_rows = 200) {
  ColumnFixture column(std::vector<std::string>{"Amount", "Sales"});
  column.type = "DOUBLE";
  // The total can be set apart from the 200 rows of data, which lets a test claim zero rows while
  // the mask and the measure keep their length.
  column.total_rows = total_rows;
  column.profile = {{"invalid", invalid},
                    {"conforming_pct", 99},
                    {"invalid_examples", {{{"row", 1234}, {"value", "n/a"}}}}};
  // The first `invalid` rows are marked, so the weighted row 0 is among them whenever there is at
  // least one. `invalid` must not exceed 200, the length of the mask.
  Mask mask(200, false);
  for (int64_t row = 0; row < invalid; ++row) mask[static_cast<size_t>(row)] = true;
  column.internals.invalid["Amount"] = mask;
  // The second member marks which numbers are present; all 200 are, so the measure's total is 199
  // plus `weight`.
  Floats sales{std::vector<double>(200, 1.0), Mask(200, true)};
  sales.v[0] = weight;
  column.internals.numbers["Sales"] = sales;
  column.measures = {"Sales"};
  return column;
}

// More than 1% of the rows is high by itself: 3 of 200 is 1.5%. At 1% or below the measure
// decides: with a weight of 1000 the single bad row carries 1000 of 1199, about 83% of Sales, and
// severity rises to high, while a weight of 1 leaves it medium. A total of 0 is taken as 1, so one
// bad row is 100% and no division by zero occurs.
TEST(InvalidValuesIssue, SeverityByShareOfRowsThenByImpact) {
  struct Case {
    const char* label;
    int64_t invalid;
    double weight;  // of the first invalid row
    int64_t total_rows;
    const char* severity;
  } cases[] = {
      {"1 in 200, light", 1, 1, 200, "medium"},
      {"1 in 200, carrying most of the sales", 1, 1000, 200, "high"},
      {"2 in 200 is exactly 1%, light", 2, 1, 200, "medium"},
      {"2 in 200, heavy", 2, 1000, 200, "high"},
      {"3 in 200 is above 1%", 3, 1, 200, "high"},
      {"no rows counts as one row", 1, 1, 0, "high"},
  };
  for (const Case& c : cases) {
    const Issues issues = InvalidAmounts(c.invalid, c.weight, c.total_rows).Run(InvalidValuesIssue);
    ASSERT_EQ(issues.size(), 1u) << c.label;
    EXPECT_EQ(issues[0].j["severity"], c.severity) << c.label;
    EXPECT_TRUE(issues[0].j["impact"].is_object()) << c.label;
  }
  // No measure: no impact record, and the share of rows alone decides.
  ColumnFixture no_measure = InvalidAmounts(1, 1000);
  // The same heavy row as in the second case above, but with no measure to weigh it, so severity
  // falls back to medium.
  no_measure.measures.clear();
  const Issues issues = no_measure.Run(InvalidValuesIssue);
  EXPECT_EQ(issues[0].j["severity"], "medium");
  EXPECT_TRUE(issues[0].j["impact"].is_null());
}

TEST(InvalidValuesIssue, CodesKeepTheirRowsAsText) {
  // A code is no measure: a calling code written as a list ("1787,1939") costs no row.
  // So is a commune code "2A004" beside "01001": the leading zeros already keep the column as
  // text, whatever its name.
  struct Case {
    // The names probe word boundaries: "zipCode" and "phone_code" are split into words and found
    // to be codes, whereas "codec" and "idleTime" merely begin with the letters of "code" and "id"
    // and are not.
    const char* name;
    const char* type;
    const char* recommended;
    // The two Commune cases differ in this number alone: 30 of 100 filled cells with leading zeros
    // make the column a code, 1 of 100 does not.
    int64_t leading_zeros = 0;
  } cases[] = {
      {"Phone", "BIGINT", "text"},         {"phone_code", "BIGINT", "text"},
      {"codeCommune", "BIGINT", "text"},   {"zipCode", "BIGINT", "text"},
      {"codec", "BIGINT", "quarantine"},   {"idleTime", "BIGINT", "quarantine"},
      {"Commune", "BIGINT", "text", 30},   {"Commune", "BIGINT", "quarantine", 1},
      {"Code", "BIGINT", "text"},          {"Customer ID", "BIGINT", "text"},
      {"zip", "BIGINT", "text"},           {"Store No", "BIGINT", "text"},
      {"ISBN", "DOUBLE", "text"},          {"Amount", "DOUBLE", "quarantine"},
      {"Units", "BIGINT", "quarantine"},   {"Number of codes", "BIGINT", "quarantine"},
      {"Price", "DOUBLE", "quarantine"},   {"month_no", "BIGINT", "quarantine"},
      {"Telephone", "DATE", "quarantine"},  // a date that is not one is no code
  };
  for (const Case& c : cases) {
    ColumnFixture column(std::vector<std::string>{c.name, "Sales"});
    column.type = c.type;
    column.total_rows = 100;
    // No mask and no cells are given, so the recommendation has to come from the name, the type
    // and the leading zeros. Two bad rows in 100 are the same in each case.
    column.profile = {{"invalid", 2},
                      {"conforming_pct", 98},
                      {"filled", 100},
                      {"leading_zeros", c.leading_zeros}};
    const Issues issues = column.Run(InvalidValuesIssue);
    ASSERT_EQ(issues.size(), 1u) << c.name;
    EXPECT_EQ(issues[0].j["fix"]["recommended"], c.recommended)
        << c.name << " with " << c.leading_zeros << " leading zeros";
  }
}

// The fix recommended for a column of `type` whose cells that do not begin with a digit fail
// to convert; "" when the check raises no single issue.
std::string RecommendedForInvalid(const char* name, const char* type,
                                  const std::vector<std::string>& cells) {
  ColumnFixture column(name);
  column.type = type;
  // The cells are set as well as the mask, because the recommendation depends on what the marked
  // cells say and not just on how many there are.
  column.SetCells(cells);
  Mask mask(cells.size(), false);
  int64_t invalid = 0;
  for (size_t row = 0; row < cells.size(); ++row) {
    // The cast matters for cells such as "≤15": their first byte is above 127 and may be negative
    // as a plain char, which std::isdigit does not accept.
    mask[row] = !std::isdigit(static_cast<unsigned char>(cells[row][0]));
    invalid += mask[row] ? 1 : 0;
  }
  column.internals.invalid[name] = mask;
  column.profile = {{"invalid", invalid}, {"conforming_pct", 50}};
  const Issues issues = column.Run(InvalidValuesIssue);
  // The empty string matches no expected recommendation, so a missing issue fails the comparison
  // instead of reading past the end of the list.
  if (issues.size() != 1) return "";
  return issues[0].j["fix"]["recommended"].get<std::string>();
}

// The first case has "X", "X" and " X", which count as one word written three times once the space
// is ignored, so "blank" is recommended. With two "X" the word falls short, and with a "Y" among
// them the bad cells are no longer all alike.
TEST(InvalidValuesIssue, OneWordRepeatedKeepsItsRowsBlank) {
  // "X" on rows of a column of icons 1 to 5 is a value the column holds: its rows stay, the cell
  // left blank; different slips, or one written fewer than three times, set their rows aside.
  struct Case {
    std::vector<std::string> cells;
    const char* recommended;
  } cases[] = {
      {{"1", "X", "2", "X", "5", " X", "3"}, "blank"},
      {{"1", "X", "2", "X", "5", "3"}, "quarantine"},
      {{"1", "X", "2", "Y", "5", "X", "3"}, "quarantine"},
      {{"1", "n/a?", "2", "4..5", "5", "7,5"}, "quarantine"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecommendedForInvalid("block_icon", "BIGINT", c.cells), c.recommended)
        << c.cells[1] << c.cells[3];
  }
}

// What follows the sign must be a value of the column's own type: a number for BIGINT and DOUBLE,
// a date for DATE. One bad cell that fails this, such as "n/a?" beside "≤15", is enough to go back
// to setting rows aside.
TEST(InvalidValuesIssue, BoundedValuesKeepTheirRowsBlank) {
  // "≤15" among browser versions is a version the source only bounds: its row is data and stays,
  // the cell left blank. A sign before no value, or a slip beside a bound, still sets rows aside.
  struct Case {
    const char* type;
    std::vector<std::string> cells;
    const char* recommended;
  } cases[] = {
      {"BIGINT", {"1", "\u226415", "2", "\u22644", "5"}, "blank"},
      {"DOUBLE", {"1.5", "<0.5", "2", ">= 100", "\u22653.2"}, "blank"},
      {"DATE", {"2021-04-02", "\u22642020-03-24", "2022-09-24"}, "blank"},
      {"BIGINT", {"1", "\u2264", "2"}, "quarantine"},
      {"BIGINT", {"1", "\u226415", "2", "n/a?", "5"}, "quarantine"},
      {"BIGINT", {"1", "\u2264abc", "2"}, "quarantine"},
      {"DATE", {"2021-04-02", "\u2264soon", "2022-09-24"}, "quarantine"},
  };
  for (const Case& c : cases) {
    // The name "chrome" is no code word, so the recommendation rests on the cells.
    EXPECT_EQ(RecommendedForInvalid("chrome", c.type, c.cells), c.recommended)
        << c.type << " " << c.cells[1];
  }
}

TEST(InvalidValuesIssue, WordsOptionsAndMask) {
  const Issues issues = InvalidAmounts(3, 1).Run(InvalidValuesIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "Amount.invalid");
  EXPECT_EQ(issue["dimension"], "validity");
  EXPECT_EQ(issue["title"], "Amount: 3 values are not numbers");
  // The share is given with one decimal even when whole, and the row number with a thousands
  // separator. The example record below keeps the plain number 1234.
  EXPECT_EQ(issue["detail"],
            "99.0% of Amount are numbers; these are not (e.g. 'n/a' on row 1,234).");
  EXPECT_EQ(issue["rows"], 3);
  EXPECT_EQ(issue["examples"], Json::parse(R"([{"row":1234,"value":"n/a"}])"));
  // All three actions are offered whichever is recommended; the tests above change the
  // recommendation, not this list.
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"quarantine", "blank", "text"}));
  EXPECT_EQ(issue["fix"]["options"][1]["label"], "Load these rows with Amount left blank");
  EXPECT_EQ(issue["fix"]["options"][2]["label"], "Load Amount as text instead, keeping every row");
  EXPECT_EQ(issue["fix"]["recommended"], "quarantine");
  EXPECT_TRUE(issue["fix"]["control"].is_null());
  // The mask marks the same three rows that the profile counts.
  EXPECT_EQ(std::count(issues[0].mask.begin(), issues[0].mask.end(), true), 3);

  // The type picks the noun in the title, and the noun stays plural while "value is" follows the
  // count. Both DOUBLE and BIGINT read as "numbers".
  struct Case {
    const char* type;
    int64_t invalid;
    const char* title;
  } cases[] = {
      {"DATE", 1, "Amount: 1 value is not dates"},
      {"BIGINT", 2, "Amount: 2 values are not numbers"},
      {"BOOLEAN", 1, "Amount: 1 value is not yes/no values"},
      {"VARCHAR", 1, "Amount: 1 value is not "},
      {"TIMESTAMP", 1, "Amount: 1 value is not "},
  };
  for (const Case& c : cases) {
    ColumnFixture column = InvalidAmounts(c.invalid, 1);
    column.type = c.type;
    EXPECT_EQ(column.Run(InvalidValuesIssue)[0].j["title"], c.title) << c.type;
  }
  // With no invalid values there is no issue, even though the profile entry exists and a measure
  // is set.
  EXPECT_TRUE(InvalidAmounts(0, 1).Run(InvalidValuesIssue).empty());
}

TEST(ExcelSerialIssue, OffersToConvert) {
  ColumnFixture column("Invoice Date");
  column.type = "BIGINT";
  column.total_rows = 4;
  // A whole-number type and a date-like name are not enough; without the profile's count nothing
  // is raised.
  EXPECT_TRUE(column.Run(ExcelSerialIssue).empty());
  // All four rows hold such day numbers, which gives the 100% checked below.
  column.profile = {{"excel_serial", 4},
                    {"excel_serial_examples", {{{"row", 1}, {"value", "45292"}}}}};
  const Issues issues = column.Run(ExcelSerialIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "Invoice Date.excel_serial");
  EXPECT_EQ(issue["severity"], "medium");
  EXPECT_EQ(issue["title"], "Invoice Date: looks like Excel date numbers, not dates");
  EXPECT_EQ(issue["detail"],
            "Every value is a whole number between 20,000 and 60,000 in a column named like a "
            "date \u2014 Excel's day count, exported as 'General' instead of as a date. Loaded as "
            "numbers, no date question can use it.");
  EXPECT_EQ(issue["rows"], 4);
  EXPECT_EQ(issue["rows_pct"], 100.0);
  EXPECT_EQ(issue["examples"], column.profile["excel_serial_examples"]);
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"convert", "keep"}));
  EXPECT_EQ(issue["fix"]["options"][0]["effect"], "column becomes dates");
  EXPECT_EQ(issue["fix"]["recommended"], "convert");
}

TEST(TimeDroppedIssue, OnlyForDateColumns) {
  ColumnFixture column("Placed");
  column.total_rows = 10;
  column.profile = {{"time_dropped", 3},
                    {"time_examples", {{{"row", 2}, {"value", "2024-03-01 10:15"}}}}};
  // The profile already counts three dropped times, so it is the type alone that holds the issue
  // back here.
  column.type = "VARCHAR";
  EXPECT_TRUE(column.Run(TimeDroppedIssue).empty());
  column.type = "DATE";
  Issues issues = column.Run(TimeDroppedIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "Placed.time");
  EXPECT_EQ(issue["severity"], "info");
  EXPECT_EQ(issue["title"], "Placed: 3 values include a time of day");
  EXPECT_EQ(issue["detail"],
            "Loaded as the date only \u2014 e.g. '2024-03-01 10:15' becomes its date. Questions "
            "by day, month and year are unaffected; questions by hour cannot be answered.");
  // Nothing can be chosen: the issue tells the user about the lost time and asks for no decision.
  EXPECT_EQ(issue["fix"]["options"], Json::array());
  EXPECT_TRUE(issue["fix"]["recommended"].is_null());
  // Both the noun and the verb turn singular, "value includes" against "values include".
  column.profile["time_dropped"] = 1;
  EXPECT_EQ(column.Run(TimeDroppedIssue)[0].j["title"], "Placed: 1 value includes a time of day");
  column.profile["time_dropped"] = 0;
  EXPECT_TRUE(column.Run(TimeDroppedIssue).empty());
}

}  // namespace
}  // namespace ks::files::quality
