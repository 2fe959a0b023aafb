/*
 * Checks how columns with decimal commas, or a mix of commas and points, are reported and read.
 * Most tests hand DecimalIssues a record built by Record, whose convention picks the issue and
 * whose counts and examples fill in its text. The last test takes the longer path: readers::Parse
 * makes the record and ProfileRows turns the same rows into numbers, so the report can be compared
 * with the values actually read.
 */
#include <gtest/gtest.h>

#include "files/quality/checks.h"
#include "files/quality/profile.h"
#include "files/readers/parse.h"

namespace ks::files::quality {
namespace {

core::ColumnDecimals Record(std::string convention) {
  core::ColumnDecimals d;
  d.column = "Amount";
  d.convention = std::move(convention);
  return d;
}

// Holds what the comma, mixed and ambiguous issues share: no options, recommendation or control,
// so there is nothing for a user to choose. The examples have a null row, as the records built
// here give sample texts without saying where they stood.
void ExpectReportOnly(const Json& issue) {
  EXPECT_EQ(issue["dimension"], "validity");
  EXPECT_EQ(issue["column"], "Amount");
  EXPECT_EQ(issue["fix"]["options"], Json::array());
  EXPECT_TRUE(issue["fix"]["recommended"].is_null());
  EXPECT_TRUE(issue["fix"]["control"].is_null());
  EXPECT_TRUE(issue["impact"].is_null());
  for (const Json& example : issue["examples"]) EXPECT_TRUE(example["row"].is_null());
}

TEST(DecimalIssues, CommaColumnsAreReadWithTheirDecimalComma) {
  core::ColumnDecimals d = Record("comma");
  d.comma = 1;
  d.rewritten = 1;
  d.example = "\u20ac 1.234,50";
  d.example_read = "\u20ac 1234.50";
  const Issues issues = DecimalIssues(4, d);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  ExpectReportOnly(issue);
  EXPECT_EQ(issue["id"], "Amount.decimal_comma");
  EXPECT_EQ(issue["kind"], "decimal_comma");
  EXPECT_EQ(issue["severity"], "info");
  // The title drops the euro sign from both texts, while the detail and the example keep it.
  EXPECT_EQ(issue["title"], "Amount: read 1.234,50 as 1234.50 \u2014 decimal commas");
  EXPECT_EQ(issue["detail"],
            "1 value is written with a decimal comma, the European way, and read that way: "
            "'\u20ac 1.234,50' is \u20ac 1234.50. No value in the column is written with a "
            "decimal point. They are loaded as numbers with a decimal point; nothing else "
            "changes.");
  EXPECT_EQ(issue["rows"], 1);
  EXPECT_EQ(issue["rows_pct"], 25.0);
  EXPECT_EQ(issue["examples"][0]["value"], "'\u20ac 1.234,50' \u2192 \u20ac 1234.50");
  EXPECT_TRUE(issues[0].mask.empty());

  // Only rewritten changes and comma stays 1, so the count in the sentence has to come from
  // rewritten. The first 62 characters are enough to cover the plural and the thousands separator.
  d.rewritten = 1204;
  EXPECT_EQ(DecimalIssues(2000, d)[0].j["detail"].get<std::string>().substr(0, 62),
            "1,204 values are written with a decimal comma, the European wa");
}

TEST(DecimalIssues, MixedColumnsNameTheOtherWay) {
  core::ColumnDecimals points = Record("mixed");
  points.comma = 1200;
  points.point = 3;
  points.ambiguous = 7;
  points.comma_example = "12,5";
  points.point_example = "7.25";
  points.ambiguous_example = "1,234";
  Issues issues = DecimalIssues(2000, points);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  ExpectReportOnly(issue);
  EXPECT_EQ(issue["id"], "Amount.decimal_mixed");
  EXPECT_EQ(issue["severity"], "high");
  EXPECT_EQ(issue["title"], "Amount: numbers written two ways (12,5 and 7.25)");
  EXPECT_EQ(issue["detail"],
            "1,200 with a decimal comma (e.g. '12,5') and 3 with a decimal point (e.g. '7.25'), "
            "so which way to read a value cannot be told for certain. Nothing is guessed: values "
            "with a decimal comma are not read as numbers. Write the column one way in the file "
            "and upload it again.");
  // 1,200 values with a comma plus 3 with a point. The 7 ambiguous ones stay out, as the points
  // already supply the other way of writing.
  EXPECT_EQ(issue["rows"], 1203);
  EXPECT_EQ(issue["examples"], Json::parse(R"([{"row":null,"value":"12,5"},
                                               {"row":null,"value":"7.25"}])"));

  // With no point values left, the ambiguous ones stand in as the other way: '1,234' enters the
  // title and the rows become 1,200 + 7 = 1,207.
  core::ColumnDecimals thousands = points;
  thousands.point = 0;
  thousands.point_example.clear();
  issues = DecimalIssues(2000, thousands);
  EXPECT_EQ(issues[0].j["title"], "Amount: numbers written two ways (12,5 and 1,234)");
  EXPECT_NE(issues[0].j["detail"].get<std::string>().find(
                "and 7 with what may be a thousands comma (e.g. '1,234')"),
            std::string::npos);
  EXPECT_EQ(issues[0].j["rows"], 1207);
}

TEST(DecimalIssues, AmbiguousColumnsShowTheUsualReading) {
  struct Case {
    const char* example;
    const char* reading;
  } cases[] = {
      {"1.230", "1.23"}, {"1,230", "1230"}, {"1,234", "1234"}, {"1.000", "1"}, {"7.5x", "7.5x"}};
  // The usual reading takes a point as the decimal sign and a comma as a thousands mark, and drops
  // trailing zeros: 1.230 becomes 1.23 and 1.000 becomes 1, but 1,230 becomes 1230. Text that is
  // not a number, such as 7.5x, is shown unchanged.
  for (const Case& c : cases) {
    core::ColumnDecimals d = Record("ambiguous");
    d.ambiguous = 1;
    d.ambiguous_example = c.example;
    const Issues issues = DecimalIssues(10, d);
    ASSERT_EQ(issues.size(), 1u);
    const Json& issue = issues[0].j;
    ExpectReportOnly(issue);
    EXPECT_EQ(issue["severity"], "low");
    EXPECT_EQ(issue["id"], "Amount.decimal_ambiguous");
    EXPECT_EQ(issue["title"], std::string("Amount: ") + c.example + " could be read two ways");
    EXPECT_EQ(issue["detail"],
              std::string("The file is separated by semicolons, as European exports are, where '") +
                  c.example +
                  "' can use a decimal comma. Nothing in the column shows which way it is "
                  "written, so its 1 value is read the usual way ('" +
                  c.example + "' is " + c.reading + "). Check a few against the source.");
    EXPECT_EQ(issue["examples"][0]["value"], c.example);
  }
}

TEST(DecimalIssues, OtherConventionsRaiseNothing) {
  EXPECT_TRUE(DecimalIssues(5, Record("")).empty());
  EXPECT_TRUE(DecimalIssues(5, Record("point")).empty());
}

TEST(NumberText, DropsCurrencyAndSpaces) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\u20ac 1.234,50", "1.234,50"},
      {"Rs. 1 234,5", "1234,5"},
      {"1.234,50 EUR", "1.234,50"},
      {"12,5/-", "12,5"},
      {"\u00a012\u202f345,6\u001f", "12345,6"},
      {"$(1,5)", "(1,5)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.in), c.out) << c.in;
}

// A decimal-comma figure must never become a whole number a hundred times
// larger. Read beside a value of the three-digit form, 83,20 is flagged as
// written two ways and left unread rather than taken as 8320; in a
// semicolon-separated file it reads as 83.20.
struct ReadResult {
  core::Parsed parsed;
  ProfileResult profile;
};

// Parse has to finish first, because ProfileRows works on the rows, columns and missing words it
// left in out.parsed.
ReadResult ReadAndProfile(std::string csv) {
  ReadResult out{readers::Parse(std::move(csv), "prices.csv", ""), {}};
  out.profile =
      ProfileRows(out.parsed.rows, out.parsed.columns, &out.parsed.missing_tokens, nullptr);
  return out;
}

TEST(DecimalIssues, DecimalCommaFiguresAreNeverReadAsHundredfold) {
  // Sixty amounts with a thousands comma and one with a decimal comma: the
  // column is numeric, so the odd one out must not slip in as 8320.
  std::string csv = "Item,Amount\na,\"83,20\"\n";
  // The quotes keep each comma inside its cell. The amounts run from 1,100 to 1,159, which gives
  // the maximum of 1159 checked below.
  for (int row = 0; row < 60; ++row) csv += "b,\"1," + std::to_string(100 + row) + "\"\n";
  ReadResult mixed = ReadAndProfile(csv);
  ASSERT_EQ(mixed.parsed.decimals.size(), 1u);
  const Issues issues = DecimalIssues(61, mixed.parsed.decimals[0]);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].j["kind"], "decimal_mixed");
  EXPECT_EQ(issues[0].j["title"], "Amount: numbers written two ways (83,20 and 1,100)");
  // One decimal comma plus 60 ambiguous values; no value has a point, so the ambiguous ones are
  // counted.
  EXPECT_EQ(issues[0].j["rows"], 61);
  EXPECT_EQ(mixed.parsed.rows.Get(0, "Amount"), "83,20");
  const Floats& numbers = mixed.profile.internals.numbers.at("Amount");
  EXPECT_FALSE(numbers.ok[0]);
  // Looking at ok alone could miss a wrong figure stored beside it, so v is searched as well,
  // unread rows included.
  for (size_t row = 0; row < numbers.v.size(); ++row) EXPECT_NE(numbers.v[row], 8320) << row;
  const Json& amount = mixed.profile.profile["columns"]["Amount"];
  EXPECT_EQ(amount["type"], "BIGINT");
  EXPECT_EQ(amount["invalid"], 1);
  EXPECT_EQ(amount["max"], 1159);

  // With semicolons between the cells the commas need no quotes. The plain 7 does not disturb the
  // convention, and the column becomes DOUBLE with 83.2 as its maximum.
  ReadResult comma = ReadAndProfile("Item;Amount\na;83,20\nb;12,50\nc;7\n");
  ASSERT_EQ(comma.parsed.decimals.size(), 1u);
  EXPECT_EQ(DecimalIssues(3, comma.parsed.decimals[0])[0].j["title"],
            "Amount: read 83,20 as 83.20 \u2014 decimal commas");
  const Json& read = comma.profile.profile["columns"]["Amount"];
  EXPECT_EQ(read["type"], "DOUBLE");
  EXPECT_EQ(read["max"], 83.2);
}

}  // namespace
}  // namespace ks::files::quality
