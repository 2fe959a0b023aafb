/*
 * Feeds hand-built personal-data findings for one column to PersonalIssue and checks the issue
 * that comes back. Finding puts a finding into a column profile, Run passes the column to the
 * check, and the tests read the issue's JSON record and its row mask. The cases follow the
 * branches the finding selects: personal or business identifier, found by header or by values,
 * restricted kind or not, and nothing found at all.
 */
#include <gtest/gtest.h>

#include "quality_column_checks_fixture.h"

namespace ks::files::quality {
namespace {

// The total of 8 rows is the base for percentages: 7 matches give a rows_pct of 87.5. A null
// finding is stored as a null entry, which differs from a column with no profile entry at all;
// both are tested below.
ColumnFixture Finding(const std::string& name, Json finding) {
  ColumnFixture column(name);
  column.total_rows = 8;
  column.profile = {{"personal_data", std::move(finding)}};
  return column;
}

TEST(PersonalIssue, PersonalDataFoundByHeader) {
  // Found by header with a share of 0, so the detail has to speak of the column's name and must
  // not quote a percentage of values.
  const Issues issues = Finding("Customer", {{"personal", true},
                                             {"kind", "person_name"},
                                             {"label", "person's name"},
                                             {"by", "header"},
                                             {"share", 0},
                                             {"matches", 8},
                                             {"examples", {"AXXXX", "BXXXX"}}})
                            .Run(PersonalIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "Customer.personal");
  EXPECT_EQ(issue["kind"], "personal_data");
  EXPECT_EQ(issue["dimension"], "privacy");
  EXPECT_EQ(issue["severity"], "medium");
  EXPECT_EQ(issue["title"], "Customer: holds personal data (person's name)");
  EXPECT_EQ(issue["detail"],
            "The column is named like one holding person's names. Protected, its values are never "
            "sent to an AI model \u2014 local or cloud \u2014 and the column is marked as personal "
            "data.");
  // The row count comes from `matches`, here 8, even though the share is 0.
  EXPECT_EQ(issue["rows"], 8);
  // Plain strings are wrapped as records with a null row, because the finding does not say which
  // rows they came from.
  EXPECT_EQ(issue["examples"], Json::parse(R"([{"row":null,"value":"AXXXX"},
                                               {"row":null,"value":"BXXXX"}])"));
  // The order matters: the label check below reads option 1 and relies on "mask" standing second.
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"protect", "mask", "drop", "keep"}));
  EXPECT_EQ(issue["fix"]["options"][1]["label"], "Keep only the last 4 characters (XXXXXXXX1234)");
  EXPECT_EQ(issue["fix"]["recommended"], "protect");
  EXPECT_TRUE(issue["impact"].is_null());
  // No rows are marked although 8 are counted, so code using the issue cannot take the mask's
  // length from `rows`.
  EXPECT_TRUE(issues[0].mask.empty());
}

TEST(PersonalIssue, AadhaarNumbersAreMasked) {
  // The nested braces around "masked" build a list holding one object, not a list of strings, to
  // show that structured examples pass through unflattened.
  const Issues issues = Finding("ID", {{"personal", true},
                                       {"kind", "aadhaar"},
                                       {"label", "Aadhaar number"},
                                       {"by", "values"},
                                       {"share", 87.5},
                                       {"matches", 7},
                                       {"examples", {{{"masked", "XXXXXXXX1234"}}}}})
                            .Run(PersonalIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  // The kind alone separates this from the medium severity of a person's name: Aadhaar numbers are
  // raised to high and the recommendation moves from "protect" to "mask".
  EXPECT_EQ(issue["severity"], "high");
  EXPECT_EQ(issue["detail"],
            "87.5% of values are Aadhaar numbers. Storing full Aadhaar numbers is restricted; "
            "keeping only the last four digits is the usual practice.");
  EXPECT_EQ(issue["fix"]["recommended"], "mask");
  EXPECT_EQ(issue["rows"], 7);
  // 7 of 8 rows is 87.5%, which here equals the finding's own share.
  EXPECT_EQ(issue["rows_pct"], 87.5);
  // A record stays a record.
  EXPECT_EQ(issue["examples"][0]["value"], Json::parse(R"({"masked":"XXXXXXXX1234"})"));

  // A second values-based finding, of a kind without the Aadhaar wording, with examples that are
  // not a list.
  const Issues whole = Finding("Phone", {{"personal", true},
                                         {"kind", "phone"},
                                         {"label", "phone number"},
                                         {"by", "values"},
                                         {"share", 100},
                                         {"matches", 8},
                                         {"examples", "not a list"}})
                           .Run(PersonalIssue);
  // Comparing the first 36 characters pins the whole-number format, "100%" and not "100.0%", and
  // the start of the next sentence without fixing the rest of the text.
  EXPECT_EQ(whole[0].j["detail"].get<std::string>().substr(0, 36),
            "100% of values are phone numbers. Pr");
  // Examples that are a string instead of a list become an empty list; the issue is still raised.
  EXPECT_EQ(whole[0].j["examples"], Json::array());
}

TEST(PersonalIssue, BusinessIdentifiersAreOnlyNoted) {
  // With `personal` false the finding still yields an issue, but with another id suffix, kind and
  // severity, and nothing to decide.
  const Issues issues = Finding("GSTIN", {{"personal", false},
                                          {"kind", "gstin"},
                                          {"label", "GST number"},
                                          {"by", "values"},
                                          {"share", 100},
                                          {"matches", 8},
                                          {"examples", {"XXXX1Z5"}}})
                            .Run(PersonalIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "GSTIN.identifier");
  EXPECT_EQ(issue["kind"], "business_identifier");
  EXPECT_EQ(issue["dimension"], "privacy");
  EXPECT_EQ(issue["severity"], "info");
  EXPECT_EQ(issue["title"], "GSTIN: GST numbers");
  EXPECT_EQ(issue["detail"],
            "A business identifier, not personal data. Noted so the report lists every identifier "
            "the file carries.");
  // The finding carried an example, yet the issue shows none.
  EXPECT_EQ(issue["examples"], Json::array());
  EXPECT_EQ(issue["fix"]["options"], Json::array());
  EXPECT_TRUE(issue["fix"]["recommended"].is_null());

  // A finding without a label is tolerated: the empty label gets the plural "s", which gives "X:
  // s".
  EXPECT_EQ(Finding("X", {{"personal", false}}).Run(PersonalIssue)[0].j["title"], "X: s");
  // A null finding and a profile without the entry both mean that nothing was found, so neither
  // raises an issue.
  EXPECT_TRUE(Finding("X", nullptr).Run(PersonalIssue).empty());
  EXPECT_TRUE(ColumnFixture("X").Run(PersonalIssue).empty());
}

}  // namespace
}  // namespace ks::files::quality
