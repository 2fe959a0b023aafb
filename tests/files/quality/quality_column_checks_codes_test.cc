/*
 * Checks when a numeric column is offered for loading as text, either because its values start
 * with 0 or + or because its name marks it as a postal code or an identifier. Two builders fill a
 * ColumnFixture by hand, so no file is parsed: one sets only profile counts, the other also sets
 * cells and the numbers read from them. Run then hands the column to LeadingZerosIssue or
 * CodeAsTextIssue, and the tests compare the resulting issues. Messages are asserted word for
 * word, so rewording one means changing its expectation too.
 */
#include <gtest/gtest.h>

#include "quality_column_checks_fixture.h"

namespace ks::files::quality {
namespace {

// The counts go straight into the profile with no cells behind them, which allows combinations
// such as one zero-led value among 0 filled ones. The example stays '007' at row 3 whatever the
// counts are.
ColumnFixture LeadingZeros(int64_t zeros, int64_t filled, bool code = false, int64_t plus = 0) {
  ColumnFixture column("Account");
  column.type = "BIGINT";
  column.total_rows = filled;
  column.profile = {{"leading_zeros", zeros},
                    {"filled", filled},
                    {"looks_like_code", code},
                    {"leading_plus", plus},
                    {"leading_zero_examples", {{{"row", 3}, {"value", "007"}}}}};
  return column;
}

TEST(LeadingZerosIssue, RecommendsTextForCodes) {
  struct Case {
    int64_t zeros, filled;
    bool code;
    const char* recommended;
  } cases[] = {
      {5, 100, false, "text"}, {4, 100, false, "keep"},
      {4, 100, true, "text"},  {1, 0, false, "text"},  // no filled count counts as one
      {1, 21, false, "keep"},
  };
  // The cutoff is a share of the filled values: 5 of 100 gives text, while 4 of 100 and 1 of 21
  // (about 4.8%) give keep. A column that looks like a code gets text even at 4%.
  for (const Case& c : cases) {
    const Issues issues = LeadingZeros(c.zeros, c.filled, c.code).Run(LeadingZerosIssue);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].j["fix"]["recommended"], c.recommended) << c.zeros << "/" << c.filled;
  }
  EXPECT_TRUE(LeadingZeros(0, 100).Run(LeadingZerosIssue).empty());
}

TEST(LeadingZerosIssue, Words) {
  Issues issues = LeadingZeros(12, 100).Run(LeadingZerosIssue);
  const Json& zeros = issues[0].j;
  EXPECT_EQ(zeros["id"], "Account.leading_zeros");
  EXPECT_EQ(zeros["severity"], "medium");
  EXPECT_EQ(zeros["rows"], 12);
  EXPECT_EQ(zeros["title"], "Account: 12 values start with 0");
  EXPECT_EQ(zeros["detail"],
            "Values like '007' lose their leading zero if loaded as a number \u2014 fine for "
            "amounts, wrong for codes, PIN codes and phone numbers.");
  EXPECT_EQ(zeros["examples"], Json::parse(R"([{"row":3,"value":"007"}])"));
  EXPECT_EQ(Actions(zeros), (std::vector<std::string>{"text", "keep"}));
  EXPECT_EQ(zeros["fix"]["options"][1]["label"], "Load as a number (zeros dropped)");

  // The plus count changes the wording but is not added to the total: 1 zero and 1 plus still read
  // as 1 value. Assigning to issues also replaces what the zeros reference points at, so the
  // checks from here on index issues again.
  issues = LeadingZeros(1, 100, false, 1).Run(LeadingZerosIssue);
  EXPECT_EQ(issues[0].j["title"], "Account: 1 value starts with 0 or +");
  EXPECT_EQ(issues[0].j["detail"],
            "Values like '007' lose their leading 0 or + and their spacing if loaded as a number "
            "\u2014 fine for amounts, wrong for codes, PIN codes and phone numbers.");
}

// A numeric postal-code column with its cells and read numbers.
ColumnFixture PostalCodes(const std::string& name, const std::vector<std::string>& cells,
                          const std::vector<std::optional<double>>& numbers,
                          const std::string& type = "DOUBLE") {
  ColumnFixture column(name);
  column.type = type;
  column.SetCells(cells);
  // Rows start as 0 with ok false, so a nullopt stays unread; ok, not v, tells it from a real
  // zero.
  Floats floats{std::vector<double>(numbers.size(), 0), Mask(numbers.size(), false)};
  for (size_t row = 0; row < numbers.size(); ++row) {
    if (!numbers[row]) continue;
    floats.v[row] = *numbers[row];
    floats.ok[row] = true;
  }
  column.internals.numbers[name] = floats;
  column.profile = {{"leading_zeros", 0}};
  return column;
}

TEST(CodeAsTextIssue, KeepsPostalCodesAsText) {
  const ColumnFixture pin = PostalCodes("PIN", {"110001.0", "560001"}, {110001, 560001});
  Issues issues = pin.Run(CodeAsTextIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "PIN.code_as_text");
  EXPECT_EQ(issue["kind"], "code_as_text");
  EXPECT_EQ(issue["severity"], "info");
  EXPECT_EQ(issue["title"], "PIN: postal codes kept as text");
  EXPECT_EQ(issue["detail"],
            "Postal codes are labels, not amounts: loaded as text they are never added up or "
            "averaged. 1 value ends in .0 (e.g. '110001.0'), written by the program that exported "
            "the file; the .0 is removed.");
  EXPECT_EQ(issue["rows"], 1);
  EXPECT_EQ(issue["examples"], Json::parse(R"([{"row":1,"value":"110001.0"}])"));
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"text", "keep"}));
  EXPECT_EQ(issue["fix"]["recommended"], "text");
  // The mask follows the text, not the number: both cells hold whole numbers, but only '110001.0'
  // has a .0 to remove.
  EXPECT_EQ(issues[0].mask, (Mask{true, false}));

  // Trimmed for the test, shown as written; only the first three are examples.
  const ColumnFixture zip =
      PostalCodes("Zip", {" 110001.00 ", "", "400001.0", "400002.0", "400003.0"},
                  {110001, std::nullopt, 400001, 400002, 400003}, "BIGINT");
  issues = zip.Run(CodeAsTextIssue);
  ASSERT_EQ(issues.size(), 1u);
  // The empty second cell is not counted but keeps its place in the numbering, which starts at 1.
  // Row 5 is counted without being shown.
  EXPECT_EQ(issues[0].j["rows"], 4);
  EXPECT_EQ(issues[0].j["examples"], Json::parse(R"([{"row":1,"value":" 110001.00 "},
      {"row":3,"value":"400001.0"},{"row":4,"value":"400002.0"}])"));
  EXPECT_NE(
      issues[0].j["detail"].get<std::string>().find("4 values end in .0 (e.g. ' 110001.00 ')"),
      std::string::npos);

  // Written without ".0": still kept as text, with the short detail.
  issues = PostalCodes("Pin Code", {"560001"}, {560001}).Run(CodeAsTextIssue);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].j["detail"],
            "Postal codes are labels, not amounts: loaded as text they are never added up or "
            "averaged.");
  EXPECT_EQ(issues[0].j["examples"], Json::array());
  EXPECT_EQ(issues[0].j["fix"]["recommended"], "text");
}

TEST(CodeAsTextIssue, RaisesNothingWhenItDoesNotApply) {
  struct Case {
    const char* label;
    ColumnFixture column;
  } cases[] = {
      {"a fraction", PostalCodes("PIN", {"110001.0", "560001.5"}, {110001, 560001.5})},
      {"a fraction first", PostalCodes("PIN", {"5.5", "110001.0"}, {5.5, 110001})},
      {"never read", PostalCodes("PIN", {"x", "y"}, {std::nullopt, std::nullopt})},
      {"a text column", PostalCodes("PIN", {"110001.0"}, {110001}, "VARCHAR")},
      {"not named like a postal code", PostalCodes("Shipping", {"110001.0"}, {110001})},
  };
  // Each column misses a condition: whole numbers throughout, at least one number read, a numeric
  // type, or a fitting name. The fraction is tried first and last, so its position must not
  // matter.
  for (const Case& c : cases) EXPECT_TRUE(c.column.Run(CodeAsTextIssue).empty()) << c.label;

  // '011001' reads as the whole number 11001, so it is the leading_zeros count that keeps this
  // check silent. LeadingZerosIssue raises its own issue from a count of 1.
  ColumnFixture zeros = PostalCodes("PIN", {"011001"}, {11001});
  zeros.profile["leading_zeros"] = 1;
  EXPECT_TRUE(zeros.Run(CodeAsTextIssue).empty());
  ColumnFixture no_numbers = PostalCodes("PIN", {"110001.0"}, {110001});
  no_numbers.internals.numbers.clear();
  EXPECT_TRUE(no_numbers.Run(CodeAsTextIssue).empty());
}

TEST(CodeAsTextIssue, PostalCodeNames) {
  for (const char* name : {"Pin Code", "pincode", "post_code", "ZIP", "Postal area", "PIN"}) {
    EXPECT_EQ(PostalCodes(name, {"560001"}, {560001}).Run(CodeAsTextIssue).size(), 1u) << name;
  }
  // The first three hold the letters 'pin' inside a longer word, so a plain substring search would
  // match them.
  for (const char* name : {"Shipping", "Pinnacle", "Spin", "Amount"}) {
    EXPECT_TRUE(PostalCodes(name, {"560001"}, {560001}).Run(CodeAsTextIssue).empty()) << name;
  }
}

TEST(CodeAsTextIssue, KeepsIdentifiersAsText) {
  // However a store number is written, it is offered as text like a postal code.
  for (const char* name : {"Store Number", "store no", "Store No.", "store_id", "StoreID",
                           "storeNo", "Item Code", "Product SKU"}) {
    EXPECT_TRUE(IdentifierNamed(name)) << name;
    Issues issues = PostalCodes(name, {"101.0", "102"}, {101, 102}).Run(CodeAsTextIssue);
    ASSERT_EQ(issues.size(), 1u) << name;
    EXPECT_EQ(issues[0].j["title"], std::string(name) + ": identifiers kept as text");
    EXPECT_EQ(issues[0].j["detail"],
              "Identifiers are labels, not amounts: loaded as text they are never added up or "
              "averaged. 1 value ends in .0 (e.g. '101.0'), written by the program that exported "
              "the file; the .0 is removed.");
    EXPECT_EQ(issues[0].j["fix"]["recommended"], "text");
  }
  // Counts and amounts stay numbers, and so do words that merely end like an identifier.
  for (const char* name :
       {"Number of stores", "No. of items", "Total No", "Units", "Casino", "Piano", "Video",
        "Sales $", "Order count", "id", "Number", "month_no", "Week Number"}) {
    // The cell '101' is a whole number, so the name alone must stop the issue. 'Casino' and
    // 'Piano' end in 'no' and 'Video' contains 'id', but not as separate words, unlike 'storeNo',
    // where the capital starts a new one.
    EXPECT_FALSE(IdentifierNamed(name)) << name;
    EXPECT_TRUE(PostalCodes(name, {"101"}, {101}).Run(CodeAsTextIssue).empty()) << name;
  }
  // A store number with a fraction is an amount after all.
  EXPECT_TRUE(PostalCodes("Store No", {"101.5"}, {101.5}).Run(CodeAsTextIssue).empty());
}

}  // namespace
}  // namespace ks::files::quality
