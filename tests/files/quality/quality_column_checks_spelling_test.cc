/*
 * Checks how groups of differently spelled values become issues, first for variants that differ in
 * capitals, spacing or punctuation, then for names that merely look alike. Each test places groups
 * made by Group in a column profile, runs the check and reads the JSON issue, then edits the
 * profile and runs again for singular wording or absence. The two checks differ in what they
 * recommend: merging for the first, keeping for the second.
 */
#include <gtest/gtest.h>

#include "quality_column_checks_fixture.h"

namespace ks::files::quality {
namespace {

// The same helper builds both input groups and expected examples, so its three keys are exactly
// what a group in an issue may contain.
Json Group(const std::string& keep, std::vector<std::string> variants, int64_t rows) {
  return {{"keep", keep}, {"variants", std::move(variants)}, {"rows", rows}};
}

TEST(VariantsIssue, ShowsTwoGroupsOfThreeAndListsThemAll) {
  ColumnFixture column("City");
  column.total_rows = 100;
  Json groups =
      Json::array({Group("Mumbai", {"mumbai", "MUMBAI "}, 5),
                   Group("Pune", {"pune", "PUNE", "Pune.", "pUNE"}, 4), Group("Goa", {"goa"}, 1),
                   Group("Agra", {"agra"}, 1), Group("Kota", {"kota"}, 1)});
  // An extra key on the first group shows that the check copies the known fields and does not pass
  // the group through whole.
  groups[0]["extra"] = "dropped";
  // The 12 rows to change are the sum over the groups, 5 + 4 + 1 + 1 + 1.
  column.profile = {{"variants", {{"groups", 5}, {"rows_to_change", 12}, {"examples", groups}}}};
  const Issues issues = column.Run(VariantsIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "City.variants");
  EXPECT_EQ(issue["kind"], "variants");
  EXPECT_EQ(issue["severity"], "medium");
  EXPECT_EQ(issue["title"], "City: 5 values are spelled more than one way");
  // The sentence stops at two groups and three variants each, so 'pUNE', the fourth variant of
  // Pune, is left out. The trailing space in 'MUMBAI ' must survive, since it is the difference
  // being reported.
  EXPECT_EQ(issue["detail"],
            "Differ only in capitals, spacing or punctuation \u2014 e.g. 'Mumbai' also written "
            "'mumbai', 'MUMBAI '; 'Pune' also written 'pune', 'PUNE', 'Pune.'. Each spelling is "
            "counted separately in every total and ranking.");
  EXPECT_EQ(issue["rows"], 12);
  // The limits apply to the sentence alone; the examples carry all five groups so that each can be
  // shown.
  ASSERT_EQ(issue["examples"].size(), 5u);
  EXPECT_EQ(issue["examples"][0], Group("Mumbai", {"mumbai", "MUMBAI "}, 5));
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"merge", "keep"}));
  EXPECT_EQ(issue["fix"]["recommended"], "merge");

  // The title follows the `groups` count, not the length of the examples, which still hold five
  // groups. Noun and verb both turn singular.
  column.profile["variants"]["groups"] = 1;
  EXPECT_EQ(column.Run(VariantsIssue)[0].j["title"], "City: 1 value is spelled more than one way");
  // A count of zero and a missing entry are treated alike: no issue.
  column.profile["variants"]["groups"] = 0;
  EXPECT_TRUE(column.Run(VariantsIssue).empty());
  column.profile.erase("variants");
  EXPECT_TRUE(column.Run(VariantsIssue).empty());
}

TEST(FuzzyVariantsIssue, NothingMergedUnlessTicked) {
  ColumnFixture column("Distributor");
  column.total_rows = 40;
  EXPECT_TRUE(column.Run(FuzzyVariantsIssue).empty());
  const Json groups =
      Json::array({Group("Sun Pharma", {"Sun Pharama", "Sun Phrma", "Sun Pharm"}, 6),
                   Group("Cipla", {"Cilpa"}, 2), Group("Lupin", {"Lupn"}, 1)});
  // There is no `rows_to_change` here, so the row count has to be added up from the groups: 6 + 2
  // + 1 = 9.
  column.profile = {{"fuzzy_variants", {{"groups", 3}, {"examples", groups}}}};
  const Issues issues = column.Run(FuzzyVariantsIssue);
  ASSERT_EQ(issues.size(), 1u);
  const Json& issue = issues[0].j;
  EXPECT_EQ(issue["id"], "Distributor.fuzzy");
  EXPECT_EQ(issue["kind"], "fuzzy_variants");
  EXPECT_EQ(issue["severity"], "low");
  EXPECT_EQ(issue["title"], "Distributor: 3 names may be spelled differently for the same thing");
  // Here the sentence takes two groups with two variants each, one fewer than for exact variants,
  // so 'Sun Pharm' is not named.
  EXPECT_EQ(issue["detail"],
            "These look like one thing written differently \u2014 e.g. 'Sun Pharma' and 'Sun "
            "Pharama', 'Sun Phrma'; 'Cipla' and 'Cilpa'. Similar is not the same, so nothing is "
            "merged unless you tick the groups that are.");
  EXPECT_EQ(issue["rows"], 9);
  EXPECT_EQ(issue["examples"], groups);
  // "keep" comes first, the reverse of the exact variants, matching the recommendation to change
  // nothing.
  EXPECT_EQ(Actions(issue), (std::vector<std::string>{"keep", "merge"}));
  EXPECT_EQ(issue["fix"]["options"][1]["label"], "Merge the groups I tick");
  EXPECT_EQ(issue["fix"]["recommended"], "keep");

  column.profile["fuzzy_variants"]["groups"] = 1;
  EXPECT_EQ(column.Run(FuzzyVariantsIssue)[0].j["title"],
            "Distributor: 1 name may be spelled differently for the same thing");
}

}  // namespace
}  // namespace ks::files::quality
