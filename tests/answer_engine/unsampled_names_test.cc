// One thing's attribute asked by a name or a code the samples do not hold: the engine looks the
// name up in the file, and the reader reads the attribute of the row it names. A name no cell
// holds declines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "answer/engine/unsampled_values.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// More banks than a sample holds, each with a code written with its leading zero (so kept as
// text), a registry number and a long name ending in an abbreviation. Known: 141 is "Banco da
// Serra S.A.", 007 "Banco Sete S.A.".
std::string BanksCsv() {
  std::string csv = "compe,ispb,name\n";
  for (int index = 0; index < 150; ++index) {
    char compe[5];
    std::snprintf(compe, sizeof compe, "%04d", 200 + index);
    csv += std::string(compe) + ",0" + std::to_string(1000000 + index) + ",Banco Numero " +
           std::to_string(index) + " S.A.\n";
  }
  csv += "141,04902979,Banco da Serra S.A.\n007,00360305,Banco Sete S.A.\n";
  return csv;
}

class BankNamesTest : public testing::OneFileTest {
 protected:
  BankNamesTest() : OneFileTest(BanksCsv(), "banks") {}
};

TEST_F(BankNamesTest, ANameOrCodeTheSamplesDoNotHoldPicksItsRow) {
  const Vocab vocab = engine_->vocab().VocabFor(Context(), source_id_).vocab;
  ASSERT_TRUE(vocab.Tables().front().Column("name")->samples.empty());
  ExpectHeadlinesHold({
      // The name ends in an abbreviation's full stop, which the cell keeps.
      {"What is the ISPB of Banco da Serra S.A.?", "04902979"},
      {"what is the COMPE code of Banco Sete S.A.?", "007"},
      // A code of three digits after its column's words.
      {"Which bank has COMPE code 141?", "Banco da Serra S.A."},
  });
}

TEST_F(BankNamesTest, DeclinesANameNoCellHoldsOrHoldsInPart) {
  for (const char* question : {
           "What is the ISPB of Banco do Norte S.A.?",  // no such bank
           "Which bank has COMPE code 999?",            // no such code
           "What is the ISPB of Banco da Serra?",       // said without its abbreviation
       }) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "declined");
  }
}

// More crawlers than a sample holds, each with its operator.
std::string CrawlersCsv() {
  std::string csv = "name,operator,category\n";
  for (int index = 0; index < 150; ++index) {
    csv += "Crawler" + std::to_string(index) + ",Maker " + std::to_string(index % 70) +
           (index % 2 == 0 ? ",SEARCH\n" : ",AI\n");
  }
  csv += "HeronBot,Heron Labs,AI\n";
  return csv;
}

class CrawlerNamesTest : public testing::OneFileTest {
 protected:
  CrawlerNamesTest() : OneFileTest(CrawlersCsv(), "crawlers") {}
};

TEST_F(CrawlerNamesTest, WhoDoesWhatAVerbSaysIsTheColumnOfItsDoer) {
  const std::string headline = Headline("Who operates HeronBot?");
  EXPECT_NE(headline.find("Heron Labs"), std::string::npos) << headline;
  EXPECT_EQ(Headline("Who operates EagleBot?"), "declined");  // no such crawler
  EXPECT_EQ(Headline("Who owns HeronBot?"), "declined");      // no owner column
}

// More riders than a sample holds, five countries in turn: Rider3 and Rider8 ride for one.
std::string RidersCsv() {
  constexpr const char* kCountries[] = {"Kenya", "Peru", "Chile", "Nepal", "Fiji"};
  std::string csv = "rider,country,team\n";
  for (int index = 0; index < 150; ++index) {
    csv += "Rider" + std::to_string(index) + "," + kCountries[index % 5] + ",Team " +
           std::to_string(index) + "\n";
  }
  return csv;
}

class RiderNamesTest : public testing::OneFileTest {
 protected:
  RiderNamesTest() : OneFileTest(RidersCsv(), "riders") {}
};

TEST_F(RiderNamesTest, TwoNamesTogetherShowTheCellTheyShareOrDecline) {
  const std::string shared = Headline("Rider3 and Rider8 were both from which country?");
  EXPECT_NE(shared.find("Nepal"), std::string::npos) << shared;
  for (const char* question : {
           "Rider3 and Rider4 were both from which country?",    // they do not share one
           "Rider3 and Rider900 were both from which country?",  // no such rider
       }) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "declined");
  }
}

TEST(CandidatePhrases, KeepAnAbbreviationsFullStopAndCodesAfterTheirNoun) {
  const auto has = [](const std::string& question, const std::vector<std::string>& leftover,
                      const std::string& phrase) {
    const std::vector<std::string> phrases = CandidatePhrases(question, leftover);
    return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
  };
  EXPECT_TRUE(
      has("What is the ISPB of Banco da Serra S.A.?", {"da", "Serra"}, "banco da serra s.a."));
  EXPECT_TRUE(
      has("What is the ISPB of Banco da Serra S.A.?", {"da", "Serra"}, "banco da serra s.a"));
  // A sentence's full stop ends no cell.
  EXPECT_FALSE(has("Show the ISPB of Banco da Serra.", {"da", "Serra"}, "banco da serra."));
  // Inside the question it ends an abbreviation.
  EXPECT_TRUE(has("how many films did Warner Bros. release", {"Warner", "Bros"}, "warner bros."));
  EXPECT_TRUE(has("how many films did Warner Bros. release", {"Warner", "Bros"}, "warner bros"));
  EXPECT_FALSE(has("Show Banco da Serra. Then its ISPB", {"da", "Serra"}, "banco da serra."));
  EXPECT_TRUE(has("which county is zip code 880 in", {"880"}, "880"));
  EXPECT_TRUE(has("the weight of the stop with id de:11000:9001", {"de", "11000", "9001"},
                  "de:11000:9001"));
  // A short number after no code's noun is a count or a figure.
  EXPECT_FALSE(has("stops with 880 riders", {"880"}, "880"));
}

}  // namespace
}  // namespace ks::answer
