#include "files/readers/chardet/detect/confusion.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::chardet {
namespace {

std::vector<Result> Ranked(std::initializer_list<Result> r) { return r; }

TEST(LoadConfusion, PairsAndDifferingBytes) {
  const auto& pairs = LoadConfusion();
  EXPECT_EQ(pairs.size(), 95u);
  const ConfusionPair* koi = FindPair("koi8-u", "koi8-r");
  ASSERT_NE(koi, nullptr);
  EXPECT_EQ(koi->a, "koi8-r");
  EXPECT_EQ(koi->ndiff, 8);
  EXPECT_TRUE(koi->diff[0xA6]);
  EXPECT_EQ(koi->categories[0xA6][0], "So");
  EXPECT_EQ(koi->categories[0xA6][1], "Ll");
  EXPECT_EQ(koi->categories[0xB6][1], "Lu");
  const ConfusionPair* dos = FindPair("cp850", "cp858");
  ASSERT_NE(dos, nullptr);
  EXPECT_EQ(dos->ndiff, 1);
  EXPECT_TRUE(dos->diff[0xD5]);
  EXPECT_EQ(dos->categories[0xD5][1], "Sc");
  const ConfusionPair* utf7 = FindPair("utf-8", "utf-7");
  ASSERT_NE(utf7, nullptr);
  EXPECT_EQ(utf7->ndiff, 1);
  EXPECT_EQ(utf7->categories['+'][0], "Sm");
  EXPECT_EQ(utf7->categories['+'][1], "Cn");
  EXPECT_EQ(FindPair("utf-8", "utf-8-sig")->ndiff, 0);
  EXPECT_EQ(FindPair("cp1252", "koi8-r"), nullptr);
  // Windows-1252 and ISO 8859-1 differ in 0x80-0x9F only.
  EXPECT_EQ(FindPair("cp1252", "iso8859-1")->ndiff, 32);
}

// Cyrillic KOI8 text where byte 0xA6 stands alone between spaces four times.
const std::string kLoneA6 =
    "\xF0\xD2\xC9\xD7\xC5\xD4 \xA6 \xCD\xC9\xD2 \xA6 \xC4\xCF\xCD \xA6 \xD3\xD4\xCF\xCC \xA6 "
    "\xCB\xCF\xD4";

TEST(VoteWithMargin, DemotedLoneLetters) {
  const ConfusionPair& pair = *FindPair("koi8-r", "koi8-u");
  const Vote vote = VoteWithMargin(kLoneA6, pair);
  EXPECT_EQ(vote.winner, "koi8-r");
  EXPECT_EQ(vote.margin, 8);
  EXPECT_EQ(vote.demoted_sum, 8);
  EXPECT_EQ(vote.demoted_count, 4);
  // Between two letters the byte reads as a letter: 6 votes for KOI8-U, no demoted win.
  const Vote inside = VoteWithMargin("\xD0\xA6\xD2", pair);
  EXPECT_EQ(inside.winner, "koi8-u");
  EXPECT_EQ(inside.margin, 6);
  EXPECT_EQ(inside.demoted_count, 0);
  EXPECT_EQ(VoteWithMargin("plain", pair).winner, "");
}

TEST(ResolveConfusionGroups, Table) {
  const auto one = Ranked({{"koi8-u", 0.5, "uk"}});
  EXPECT_EQ(ResolveConfusionGroups(kLoneA6, one), one);
  const auto zxx = Ranked({{"koi8-u", 0.5, "zxx"}, {"koi8-r", 0.49, "ru"}});
  EXPECT_EQ(ResolveConfusionGroups(kLoneA6, zxx), zxx);
  const auto unnamed = Ranked({{"", 0.5, "uk"}, {"koi8-r", 0.49, "ru"}});
  EXPECT_EQ(ResolveConfusionGroups(kLoneA6, unnamed), unnamed);
  const auto no_pair = Ranked({{"cp1252", 0.5, "en"}, {"koi8-r", 0.49, "ru"}});
  EXPECT_EQ(ResolveConfusionGroups(kLoneA6, no_pair), no_pair);

  // The decisive vote moves KOI8-R to the front with the leader's confidence.
  const auto koi = Ranked({{"koi8-u", 0.5, "uk"}, {"koi8-r", 0.4, "ru"}});
  const auto moved = ResolveConfusionGroups(kLoneA6, koi);
  EXPECT_EQ(moved, Ranked({{"koi8-r", 0.5, "ru"}, {"koi8-u", 0.5, "uk"}}));

  // None of the differing bytes present: nothing moves.
  EXPECT_EQ(ResolveConfusionGroups("\xF0\xD2\xC9", koi), koi);

  // A third result more than 0.005 below a strong leader ends the walk.
  const auto far = Ranked({{"koi8-u", 0.5, "uk"}, {"cp1251", 0.45, "ru"}, {"koi8-r", 0.494, "ru"}});
  EXPECT_EQ(ResolveConfusionGroups(kLoneA6, far), far);
  // Within 0.005 it is compared and wins.
  const auto near =
      Ranked({{"koi8-u", 0.5, "uk"}, {"cp1251", 0.4999, "ru"}, {"koi8-r", 0.496, "ru"}});
  EXPECT_EQ(ResolveConfusionGroups(kLoneA6, near)[0].enc, "koi8-r");
  // With a weak leader a farther result wins through the decisive vote.
  const auto weak = Ranked({{"koi8-u", 0.1, "uk"}, {"cp1251", 0.09, "ru"}, {"koi8-r", 0.06, "ru"}});
  EXPECT_EQ(ResolveConfusionGroups(kLoneA6, weak)[0].enc, "koi8-r");
}

TEST(ResolveConfusionGroups, Groups) {
  struct Case {
    std::string data;
    Result leader;
    Result runner_up;
    std::string want;
  };
  const Case cases[] = {
      // 0x80: the euro sign in Windows-1252, a C1 control in ISO 8859-1.
      {"Preis: 20 \x80 pro St\xFC"
       "ck, 30 \x80 f\xFCr zwei",
       {"iso8859-1", 0.5, "de"},
       {"cp1252", 0.499, "de"},
       "cp1252"},
      // 0xA4: the euro sign in ISO 8859-15, the currency sign in ISO 8859-1.
      // Two symbols of one weight tie the vote, no model knows their pairs:
      // nothing tells them apart and the leader stays.
      {"S\xFC\xDF: 5 \xA4, 7 \xA4",
       {"iso8859-15", 0.5, "de"},
       {"iso8859-1", 0.499, "de"},
       "iso8859-15"},
      // Letters both pages read alike: no differing byte, nothing moves.
      {"\xCF\xF0\xE8\xE2\xE5\xF2", {"cp1251", 0.5, "ru"}, {"kz1048", 0.49, "kk"}, "cp1251"},
      // 0xD5: undefined in cp857, the euro sign in cp858.
      {"Preis 10 \xD5, 20 \xD5", {"cp857", 0.5, "tr"}, {"cp858", 0.499, "de"}, "cp858"},
  };
  for (const Case& c : cases) {
    const auto out = ResolveConfusionGroups(c.data, {c.leader, c.runner_up});
    EXPECT_EQ(out[0].enc, c.want) << c.leader.enc << " / " << c.runner_up.enc;
    EXPECT_EQ(out[0].conf, c.leader.conf);
  }
}

TEST(ConfusionPairWinner, PairsWithoutEvidence) {
  EXPECT_EQ(ConfusionPairWinner(kLoneA6, "cp1252", "koi8-r", {}), "");
  EXPECT_EQ(ConfusionPairWinner("abc", "utf-8", "utf-8-sig", {}), "");
  EXPECT_EQ(ConfusionPairWinner(kLoneA6, "koi8-u", "koi8-r", LangSet({"uk", "", "ru"})), "koi8-r");
}

TEST(PromoteTo, KeepsOrder) {
  const auto r = Ranked({{"a", 0.9, "x"}, {"b", 0.8, "y"}, {"c", 0.7, "z"}});
  EXPECT_EQ(PromoteTo(r, 2), Ranked({{"c", 0.9, "z"}, {"a", 0.9, "x"}, {"b", 0.8, "y"}}));
  EXPECT_EQ(LangSet({"", "en", "en"}), (std::set<std::string>{"en"}));
}

}  // namespace
}  // namespace ks::chardet
