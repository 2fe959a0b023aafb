/*
 * Checks the similarity ratio behind the fuzzy matching and the two ways of grouping spellings
 * built around it. SeqRatio, MatchingChars and RatioAtLeast are compared with fixed values and
 * with a plain reference walk over random texts. Variants groups spellings that differ in things
 * like case and full stops, while FuzzyGroups also joins near misspellings. Both report the
 * spelling to keep and a mapping from the others to it.
 */
#include "files/quality/fuzzy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace ks::files::quality {
namespace {

// The views point into the strings of `values`, which must outlive them. A list written inline in
// a call lives until the end of that full expression, which is long enough for the call itself.
std::vector<std::string_view> Views(const std::vector<std::string>& values) {
  return std::vector<std::string_view>(values.begin(), values.end());
}

// The ratio is twice the matched characters over both lengths: "abcd" and "bcde" share "bcd", so 2
// x 3 / 8 = 0.75. It depends on the order of the texts: "tide" against "diet" first matches the t,
// which is last in "diet" and leaves nothing to its right, so 2 / 8. The other way round d and
// then e match, so 4 / 8.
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
             // The second text has 210 characters, so a character found more than 210 / 100 + 1 =
             // 3 times is popular, and a and b occur 100 times each. The different openings, x and
             // y, matter as well: a match may still grow from the start of both texts through
             // popular characters if they agree there.
             for (int i = 0; i < 100; ++i) s += U"ab";
             return s;
           }(),
       0.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(SeqRatio(c.a, c.b), c.want) << c.a.size() << " " << c.b.size();
}

// The matching characters as difflib counts them, written plainly (maps, no shortcuts), to
// check the indexed walk against.
size_t ReferenceMatching(const std::u32string& a, const std::u32string& b) {
  std::map<char32_t, std::vector<size_t>> index;
  for (size_t j = 0; j < b.size(); ++j) index[b[j]].push_back(j);
  // From 200 characters on, characters that occur too often leave the index. At exactly 200 the
  // limit is 200 / 100 + 1 = 3, so a fourth occurrence drops the character.
  if (b.size() >= 200) {
    std::erase_if(index,
                  [&](const auto& entry) { return entry.second.size() > b.size() / 100 + 1; });
  }
  // A pair of stretches still to be compared, one in each text, with the ends not included.
  struct Span {
    size_t alo, ahi, blo, bhi;
  };
  size_t matched = 0;
  std::vector<Span> todo = {{0, a.size(), 0, b.size()}};
  while (!todo.empty()) {
    const Span s = todo.back();
    todo.pop_back();
    size_t best_i = s.alo, best_j = s.blo, best_k = 0;
    // runs[j] is the length of the common run that ends at the previous character of `a` and at
    // b[j].
    std::map<size_t, size_t> runs;
    for (size_t i = s.alo; i < s.ahi; ++i) {
      std::map<size_t, size_t> next;
      const auto found = index.find(a[i]);
      if (found == index.end()) {
        // A character that is not in the index ends all the runs, so the empty map takes their
        // place.
        runs.swap(next);
        continue;
      }
      for (size_t j : found->second) {
        if (j < s.blo || j >= s.bhi) continue;
        // The run that ended one place earlier in both texts grows by one. The test for j > 0
        // keeps j - 1 from wrapping round.
        const size_t k = (j > 0 && runs.contains(j - 1) ? runs[j - 1] : 0) + 1;
        next[j] = k;
        // Strictly longer, so that among equal runs the first one found stays, the earliest in `a`
        // and then in `b`. Another choice on a tie would cut the texts differently and could
        // change the count.
        if (k > best_k) best_i = i - k + 1, best_j = j - k + 1, best_k = k;
      }
      runs.swap(next);
    }
    // The run grows over characters that left the index as popular, first backwards and then
    // forwards. When no indexed run was found, it is empty at the start of the span and can only
    // grow forwards from there.
    while (best_i > s.alo && best_j > s.blo && a[best_i - 1] == b[best_j - 1])
      --best_i, --best_j, ++best_k;
    while (best_i + best_k < s.ahi && best_j + best_k < s.bhi &&
           a[best_i + best_k] == b[best_j + best_k])
      ++best_k;
    if (best_k == 0) continue;
    matched += best_k;
    // A side is worth another look only if both texts have characters left there. The order in
    // which spans are taken does not matter, since the matches are simply added up.
    if (s.alo < best_i && s.blo < best_j) todo.push_back({s.alo, best_i, s.blo, best_j});
    if (best_i + best_k < s.ahi && best_j + best_k < s.bhi)
      todo.push_back({best_i + best_k, s.ahi, best_j + best_k, s.bhi});
  }
  return matched;
}

// Random texts over a small alphabet, short and long (past the popular-character length), and
// each with a near copy (a few characters changed), so that both answers of RatioAtLeast occur.
TEST(SeqRatio, AgreesWithThePlainWalk) {
  // A fixed seed makes each run compare the same texts, so a failure can be repeated.
  std::mt19937 rng(11);
  auto random_text = [&](size_t length, size_t letters) {
    std::u32string text;
    for (size_t pos = 0; pos < length; ++pos) text += static_cast<char32_t>(U'a' + rng() % letters);
    return text;
  };
  int near_pairs = 0;
  // 199 and 200 stand on either side of the length at which popular characters are dropped, and 0
  // and 1 cover the smallest texts.
  for (size_t length : {0, 1, 7, 40, 199, 200, 450, 1500}) {
    for (int round = 0; round < 6; ++round) {
      // Four letters give many repeated characters and competing runs; twenty give fewer.
      const std::u32string a = random_text(length, round % 2 == 0 ? 4 : 20);
      std::u32string near = a;
      // Neither alphabet reaches z, so a change always breaks a match, though two changes may hit
      // the same place. The test for an empty text avoids a remainder by zero.
      for (int change = 0; change < 3 && !near.empty(); ++change) near[rng() % near.size()] = U'z';
      for (const std::u32string& b : {random_text(length + rng() % 5, 4), near}) {
        const size_t want = ReferenceMatching(a, b);
        ASSERT_EQ(MatchingChars(a, b), want) << length << " " << round;
        // Two empty texts count as equal, which also avoids dividing zero by zero.
        const double ratio = a.empty() && b.empty() ? 1.0 : 2.0 * want / (a.size() + b.size());
        EXPECT_DOUBLE_EQ(SeqRatio(a, b), ratio);
        const SeqIndex a_index(a), b_index(b);
        // The yes or no answer must agree with the full ratio at a low, a middle and a high
        // threshold, so a quick way out may not change it.
        for (double min_ratio : {0.3, 0.9, 0.99}) {
          EXPECT_EQ(RatioAtLeast(a_index, b_index, min_ratio), ratio >= min_ratio)
              << length << " " << min_ratio;
        }
        if (ratio >= 0.9) ++near_pairs;
      }
    }
  }
  EXPECT_GT(near_pairs, 10);  // the near copies did reach the fuzzy threshold
}

TEST(Variants, KeepsTheCommonestSpelling) {
  const std::vector<std::string> values = {"Acme Traders",  "ACME TRADERS", "Acme Traders",
                                           "acme traders.", "A.C.M.E",      "ACME",
                                           "Acme",          "Solo"};
  const VariantResult r = Variants(Views(values));
  // "Acme Traders" stands twice and has two other spellings, so two rows change; "Acme" against
  // "ACME" adds a third. "A.C.M.E" belongs to neither group, and "Solo" has no other spelling.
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
  // The examples are cut at five, while the counts above cover all sixty groups.
  EXPECT_EQ(r.summary["examples"].size(), 5u);
  // Both spellings occur once, so byte order decides and capitals come before small letters.
  EXPECT_EQ(r.summary["examples"][0]["keep"], "NAME100");
}

TEST(FuzzyCore, StopWordsAndDigitRuns) {
  EXPECT_EQ(FuzzyCore("Acme Pvt. Ltd.").core, "acme");
  EXPECT_EQ(FuzzyCore("Acme Pvt. Ltd.").digits, "");
  EXPECT_EQ(FuzzyCore("Shop 12, Main Road").core, "shop 12 main road");
  EXPECT_EQ(FuzzyCore("The Company").core, "the company");
  EXPECT_EQ(FuzzyCore("a&b Traders").core, "a&b traders");
  // Run together, the digits of both would read 123, so the runs have to be kept apart: 1 and 23
  // against 12 and 3.
  EXPECT_NE(FuzzyCore("Shop 1, Block 23").digits, FuzzyCore("Shop 12, Block 3").digits);
  // The apostrophe becomes a blank and not nothing, which is why "reddy s" turns up as two words.
  EXPECT_EQ(FuzzyNorm("Dr. Reddy's Labs"), "dr reddy s labs");
}

TEST(FuzzyGroups, JoinsNearSpellingsOnly) {
  // In small letters and without commas, the two texts with Shop and Block share 14 of 15
  // characters, a ratio of 28 / 30 or about 0.93, so their digits have to keep them apart. The two
  // Reliance spellings reach only 32 / 36, about 0.89.
  const std::vector<std::string> values = {
      "Dr Reddys Labs",    "Dr. Reddy's Labs", "Dr Reddys Labs",  "DR REDDYS LABS",
      "Dr Reddys Labs",    "Shop 12",          "Shop 13",         "Reliance Industries",
      "Reliance Industry", "Shop 1, Block 23", "Shop 12, Block 3"};
  const std::vector<FuzzyGroup> groups = FuzzyGroups(Views(values));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].keep, "Dr Reddys Labs");
  EXPECT_EQ(groups[0].rows, 5);
  EXPECT_EQ(groups[0].variants, (std::vector<std::string>{"DR REDDYS LABS", "Dr. Reddy's Labs"}));
  // The mapping holds the spellings to change, not the one that is kept.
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
  // Ten spellings less the one kept leave nine to map. The list of variants stops at six, so code
  // that changes cells has to use the mapping.
  EXPECT_EQ(groups[0].mapping.size(), 9u);
}

// Long descriptions that share their first words and differ after them, as a workbook of long
// shared strings holds: only the one near copy (a word more at the end) is grouped.
TEST(FuzzyGroups, LongTextsGroupOnlyTheNearCopy) {
  std::mt19937 rng(5);
  const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  std::vector<std::string> values;
  for (int row = 0; row < 400; ++row) {
    // The shared opening gives all the texts the same first words, so sharing them must not be
    // enough to join two texts.
    std::string text = "order note";
    while (text.size() < 1500) text += std::string(" ") + words[rng() % 8];
    values.push_back(text);
  }
  // Among the first norms of the block, which alone are compared.
  values.insert(values.begin() + 8, values[7] + " golf");
  // The copy adds five characters to a text of at least 1,500, so the two are nearly the same:
  // 3000 / 3005 is above 0.99. The group holds two rows, one kept and one mapped to it.
  const std::vector<FuzzyGroup> groups = FuzzyGroups(Views(values));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].rows, 2);
  EXPECT_EQ(groups[0].mapping.size(), 1u);
}

}  // namespace
}  // namespace ks::files::quality
