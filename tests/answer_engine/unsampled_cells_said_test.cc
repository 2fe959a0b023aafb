// Values the question names that a look-up finds only with more of the question's own words: the
// noun said before a code that two columns hold, the column asked to be shown, a name that stands
// in lists of names ("Support" of ["Carry", "Support"]), a place written with its state ("Boston,
// MA"), and a country's name over a column of its codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "answer/engine/unsampled_values.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Stations of more codes than a sample holds, each with a platform of its own whose parent is the
// station: "S007" is the code of one station and the parent of another stop.
std::string StopsWithPlatformsCsv() {
  std::string csv = "stop_id,stop_name,parent_station\n";
  for (int index = 0; index < 150; ++index) {
    const std::string code = "S" + std::to_string(100 + index);
    csv += code + ",Station " + std::to_string(index) + ",\n";
    csv += code + "N,Platform " + std::to_string(index) + "," + code + "\n";
  }
  return csv;
}

class StopNounTest : public testing::OneFileTest {
 protected:
  StopNounTest() : OneFileTest(StopsWithPlatformsCsv(), "stops") {}
};

TEST_F(StopNounTest, TheNounBeforeACodeSaysItsColumn) {
  EXPECT_NE(Headline("what is the name of stop S107?").find("Station 7"), std::string::npos);
  // Without the noun the code may be the stop or the parent of its platform.
  EXPECT_EQ(Headline("what is the name of S107?"), "declined");
  // A noun of both columns settles nothing.
  EXPECT_EQ(Headline("what is the name of station S107?"), "declined");
}

// Coins by ticker, more than a sample holds; the ticker TETHER is another coin's than Tether.
std::string TickerCoinsCsv() {
  std::string csv = "symbol,name\nUSDT,Tether\nTETHER,Tether Gold Token\n";
  for (int index = 0; index < 150; ++index) {
    csv += "C" + std::to_string(index) + "X,Coin number " + std::to_string(index) + "\n";
  }
  return csv;
}

class TickerShownTest : public testing::OneFileTest {
 protected:
  TickerShownTest() : OneFileTest(TickerCoinsCsv(), "coins") {}
};

TEST_F(TickerShownTest, AValueIsNoCellOfTheColumnAskedOfIt) {
  EXPECT_NE(Headline("what is the symbol of Tether?").find("USDT"), std::string::npos);
  // Nothing is asked of it to show: Tether may be either cell.
  EXPECT_EQ(Headline("how many coins are Tether?"), "declined");
}

// Heroes with their roles written as JSON lists, and an alias list beside them; "Storm" is a
// role of one hero and an alias of another.
std::string HeroRolesCsv() {
  std::string csv = "id,hero,attack,roles,aliases\n";
  const char* roles[] = {R"("[""Carry"", ""Support""]")", R"("[""Support""]")",
                         R"("[""Nuker"", ""Carry""]")", R"("[""Storm""]")", "[]"};
  for (int index = 0; index < 150; ++index) {
    csv += std::to_string(index) + ",Hero " + std::to_string(index) +
           (index % 2 == 0 ? ",Melee," : ",Ranged,") + roles[index % 5] + "," +
           (index == 7 ? R"("[""Storm""]")" : R"("[""h)" + std::to_string(index) + R"(""]")") +
           "\n";
  }
  return csv;
}

class RoleListsTest : public testing::OneFileTest {
 protected:
  RoleListsTest() : OneFileTest(HeroRolesCsv(), "heroes") {}
};

TEST_F(RoleListsTest, ANameInListsKeepsTheRowsWhoseListsHoldIt) {
  ExpectHeadlinesHold({
      // Support stands in two of every five lists: 60 of 150.
      {"how many heroes have the Support role?", "60"},
      {"how many Support heroes are there?", "60"},
      // Of those, the even rows are melee: rows 0, 10, 20, ... and 6, 16, ...: 30.
      {"how many Support heroes are melee?", "30"},
      // Carry stands in rows 0, 2, 5, 7, ... : 60.
      {"how many Carry-type heroes are there?", "60"},
  });
}

TEST_F(RoleListsTest, DeclinesANameNoListOrTwoColumnsHold) {
  for (const char* question : {
           "how many heroes have the Healer role?",  // in no list
           "how many heroes have Storm?",            // a role and an alias
           "how many heroes have the Supp role?",    // a part of an element only
       }) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "declined");
  }
}

// Moves of a wide table, each of its text columns with too many values to sample; the type of a
// move is a list of objects ("[{""name"": ""Fire""}, ...]"). One move is named Water.
std::string WideMovesCsv() {
  std::string csv = "id,name,vfx,sound,icon,note,tag,code,types\n";
  for (int index = 0; index < 150; ++index) {
    const std::string n = std::to_string(index);
    const char* type = index % 3 == 0 ? "Fire" : index % 3 == 1 ? "Water" : "Grass";
    csv += n + "," + (index == 4 ? std::string("Water") : "Move " + n) + ",vfx " + n + ",snd " + n +
           ",ico " + n + ",note " + n + ",tag " + n + ",c" + n + R"(,"[{""name"": "")" + type +
           R"(""}, {""name"": ""Extra )" + n + R"(""}]")" + "\n";
  }
  return csv;
}

class WideListsTest : public testing::OneFileTest {
 protected:
  WideListsTest() : OneFileTest(WideMovesCsv(), "moves") {}
};

TEST_F(WideListsTest, ANameJoinedToItsKindIsAnElementOfTheLists) {
  // Fire is the type of every third move: 50.
  EXPECT_NE(Headline("how many Fire-type moves are there?").find("50"), std::string::npos);
  // Water is also the name of a move: either may be meant.
  EXPECT_EQ(Headline("how many Water-type moves are there?"), "declined");
}

// Offices in towns written with their state, more towns than a sample holds.
std::string OfficesByTownCsv() {
  std::string csv = "office,city\n";
  for (int index = 0; index < 150; ++index) {
    for (int office = 0; office <= index % 3; ++office) {
      csv += "Office " + std::to_string(index) + "-" + std::to_string(office) + ",\"TOWN " +
             std::to_string(index) + (index % 2 == 0 ? ", TX" : ", MA") + "\"\n";
    }
  }
  return csv;
}

class TownStateTest : public testing::OneFileTest {
 protected:
  TownStateTest() : OneFileTest(OfficesByTownCsv(), "offices") {}
};

TEST_F(TownStateTest, APlaceIsAskedWithItsStateCode) {
  // Town 5 has three offices, town 4 two.
  EXPECT_NE(Headline("how many offices are in Town 5, MA?").find("3"), std::string::npos);
  EXPECT_NE(Headline("how many offices are in Town 4, TX?").find("2"), std::string::npos);
  EXPECT_EQ(Headline("how many offices are in Town 5, TX?"), "declined");
}

TEST(CandidatePhrases, APlaceRunsOnAcrossACommaToItsStateCode) {
  const auto has = [](const std::string& question, const std::vector<std::string>& leftover,
                      const std::string& phrase) {
    const std::vector<std::string> phrases = CandidatePhrases(question, leftover);
    return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
  };
  EXPECT_TRUE(has("codes in Chicago, IL?", {"Chicago", "IL"}, "chicago, il"));
  EXPECT_TRUE(has("codes in North Quincy, MA", {"North", "Quincy", "MA"}, "north quincy, ma"));
  // Two places in a list, and a word after the code, are no place with its state.
  EXPECT_FALSE(has("codes in Chicago, Boston", {"Chicago", "Boston"}, "chicago, boston"));
  EXPECT_FALSE(
      has("codes in Chicago, IL or Boston", {"Chicago", "IL", "Boston"}, "chicago, il or"));
}

// Sales tax rates by country code, more codes than a sample holds.
std::string TaxRatesByCodeCsv() {
  std::string csv = "country,rate\nJP,0.1\nFR,0.2\nDE,0.19\n";
  for (const char first : std::string("QWXZY")) {
    for (char second = 'A'; second <= 'Z'; ++second) {
      csv += std::string{first, second} + ",0.0" + std::to_string(second % 10) + "\n";
    }
  }
  return csv;
}

class CountryCodeNamesTest : public testing::OneFileTest {
 protected:
  CountryCodeNamesTest() : OneFileTest(TaxRatesByCodeCsv(), "rates") {}
};

TEST_F(CountryCodeNamesTest, ACountryNamedReadsAsItsCode) {
  EXPECT_NE(Headline("what is the rate of Japan?").find("0.1"), std::string::npos);
  EXPECT_NE(Headline("what is France's rate?").find("0.2"), std::string::npos);
  // A country the column holds no code of.
  EXPECT_EQ(Headline("what is the rate of Brazil?"), "declined");
}

// Scores by a sports body's nation code (GER, not ISO's DEU), more codes than a sample holds.
std::string ScoresBySportCodeCsv() {
  std::string csv = "nation,score\nGER,41\nFRA,23\nAUS,35\n";
  for (const char first : std::string("QWXZ")) {
    for (char second = 'A'; second <= 'Z'; ++second) {
      csv += std::string{first, 'Q', second} + ",1" + std::to_string(second % 10) + "\n";
    }
  }
  return csv;
}

class SportCodeNamesTest : public testing::OneFileTest {
 protected:
  SportCodeNamesTest() : OneFileTest(ScoresBySportCodeCsv(), "scores") {}
};

TEST_F(SportCodeNamesTest, ANationNamedReadsAsItsCodeInTheColumnsList) {
  EXPECT_NE(Headline("what is the score of Germany?").find("41"), std::string::npos);
  EXPECT_NE(Headline("what is the score of France?").find("23"), std::string::npos);
}

TEST_F(SportCodeNamesTest, ANationsAdjectiveReadsAsItsCode) {
  EXPECT_NE(Headline("what is the australian score?").find("35"), std::string::npos);
}

}  // namespace
}  // namespace ks::answer
