#include "files/quality/fuzzy.h"

#include <gtest/gtest.h>

namespace ks::files::quality {
namespace {

std::vector<std::string_view> Views(const std::vector<std::string>& values) {
  return std::vector<std::string_view>(values.begin(), values.end());
}

TEST(SeqRatio, Table) {
  struct Case {
    std::u32string a, b;
    double want;
  } cases[] = {
      {U"abcd", U"bcde", 0.75},
      {U"north zone", U"north zones", 20.0 / 21},
      {U"delhi traders", U"dehli traders", 24.0 / 26},
      {U"kolkata", U"calcutta", 0.4},
      {U"tide", U"diet", 0.25},
      {U"diet", U"tide", 0.5},
      {U"dr reddys labs", U"dr reddy s labs", 28.0 / 29},
      {U"reliance industries", U"reliance industry", 32.0 / 36},
      {U"", U"", 1.0},
      {U"", U"x", 0.0},
      // Popular characters of a long second text start no match.
      {std::u32string(150, U'x') +
           [] {
             std::u32string s;
             for (int i = 0; i < 30; ++i) s += U"ab";
             return s;
           }(),
       std::u32string(10, U'y') +
           [] {
             std::u32string s;
             for (int i = 0; i < 100; ++i) s += U"ab";
             return s;
           }(),
       0.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(SeqRatio(c.a, c.b), c.want) << c.a.size() << " " << c.b.size();
}

TEST(Variants, KeepsTheCommonestSpelling) {
  const std::vector<std::string> values = {"Acme Traders",  "ACME TRADERS", "Acme Traders",
                                           "acme traders.", "A.C.M.E",      "ACME",
                                           "Acme",          "Solo"};
  const VariantResult r = Variants(Views(values));
  EXPECT_EQ(r.summary["groups"], 2);
  EXPECT_EQ(r.summary["rows_to_change"], 3);
  ASSERT_EQ(r.summary["examples"].size(), 2u);
  EXPECT_EQ(
      r.summary["examples"][0],
      (nlohmann::json{
          {"keep", "Acme Traders"}, {"variants", {"ACME TRADERS", "acme traders."}}, {"rows", 4}}));
  EXPECT_EQ(r.summary["examples"][1]["keep"], "ACME");  // equal counts: byte order
  EXPECT_EQ(r.mapping.at("Acme"), "ACME");
  EXPECT_FALSE(r.mapping.contains("A.C.M.E"));
  EXPECT_EQ(NormaliseForVariants("  ACME  Traders. "), "acme traders");
}

TEST(Variants, SixtyGroupsCountAllListFive) {
  std::vector<std::string> values;
  for (int g = 0; g < 60; ++g) {
    values.push_back("name" + std::to_string(100 + g));
    values.push_back("NAME" + std::to_string(100 + g));
  }
  const VariantResult r = Variants(Views(values));
  EXPECT_EQ(r.summary["groups"], 60);
  EXPECT_EQ(r.summary["rows_to_change"], 60);
  EXPECT_EQ(r.summary["examples"].size(), 5u);
  EXPECT_EQ(r.summary["examples"][0]["keep"], "NAME100");
}

TEST(FuzzyCore, StopWordsAndDigitRuns) {
  EXPECT_EQ(FuzzyCore("Acme Pvt. Ltd.").core, "acme");
  EXPECT_EQ(FuzzyCore("Acme Pvt. Ltd.").digits, "");
  EXPECT_EQ(FuzzyCore("Shop 12, Main Road").core, "shop 12 main road");
  EXPECT_EQ(FuzzyCore("The Company").core, "the company");
  EXPECT_EQ(FuzzyCore("a&b Traders").core, "a&b traders");
  EXPECT_NE(FuzzyCore("Shop 1, Block 23").digits, FuzzyCore("Shop 12, Block 3").digits);
  EXPECT_EQ(FuzzyNorm("Dr. Reddy's Labs"), "dr reddy s labs");
}

TEST(FuzzyGroups, JoinsNearSpellingsOnly) {
  const std::vector<std::string> values = {
      "Dr Reddys Labs",    "Dr. Reddy's Labs", "Dr Reddys Labs",  "DR REDDYS LABS",
      "Dr Reddys Labs",    "Shop 12",          "Shop 13",         "Reliance Industries",
      "Reliance Industry", "Shop 1, Block 23", "Shop 12, Block 3"};
  const std::vector<FuzzyGroup> groups = FuzzyGroups(Views(values));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].keep, "Dr Reddys Labs");
  EXPECT_EQ(groups[0].rows, 5);
  EXPECT_EQ(groups[0].variants, (std::vector<std::string>{"DR REDDYS LABS", "Dr. Reddy's Labs"}));
  EXPECT_EQ(groups[0].mapping.size(), 2u);
  // Case and a full stop alone make spelling variants, not a fuzzy group.
  EXPECT_TRUE(FuzzyGroups(Views({"Acme", "ACME", "acme."})).empty());
}

TEST(FuzzyGroups, TenSpellingsListSixMapNine) {
  std::vector<std::string> values = {"northern zone"};
  for (const char* v :
       {"northern zone.", "Northern Zone", "northern zone s", "northernn zone", "northern zonee",
        "northern  zon", "norhtern zone", "northern zine", "northern zome"}) {
    values.push_back(v);
  }
  const std::vector<FuzzyGroup> groups = FuzzyGroups(Views(values));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].variants.size(), 6u);
  EXPECT_EQ(groups[0].mapping.size(), 9u);
}

}  // namespace
}  // namespace ks::files::quality
