// Codes the question names in columns with too many values to sample: airport codes in a table of
// routes (the same code in its origin and its destination column) and ZIP codes written as text.
// The engine looks the codes up in the file and the reader settles which column each one is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "answer/engine/unsampled_values.h"
#include "engine_fixture.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// Every route between 12 x 12 made-up airports, plus three known ones, in a table named as the
// public file of flights between airports: more codes than a sample holds, each route with the
// town it leaves from. Known routes: SFO-LAX 500, SFO-ATL 120, ATL-SFO
// 130, LAX-ATL 70, and ATL flies to every made-up airport with 1 flight each.
std::string RoutesCsv() {
  std::string csv = "origin,destination,count,origin_city\n";
  std::vector<std::string> codes;
  for (const char first : std::string("BCDFGHJKMNPQ")) {
    for (const char second : std::string("RSTVWXYZEIOU"))
      codes.push_back(std::string{'X', first, second});
  }
  for (size_t index = 0; index + 1 < codes.size(); ++index) {
    csv += codes[index] + "," + codes[index + 1] + ",3,Town " + std::to_string(index) + "\n";
    csv += "ATL," + codes[index] + ",1,Atlanta\n";
  }
  // "sfo" stands within the name Lansford, which is no code.
  csv += "SFO,LAX,500,Lansford\nSFO,ATL,120,Lansford\nATL,SFO,130,Atlanta\nLAX,ATL,70,Inglewood\n";
  return csv;
}

class RouteCodesTest : public testing::OneFileTest {
 protected:
  RouteCodesTest() : OneFileTest(RoutesCsv(), "flights_airport") {}
};

TEST_F(RouteCodesTest, ReadsCodesOfBothColumnsByTheWayTheyAreSaid) {
  const Vocab vocab = engine_->vocab().VocabFor(Context(), source_id_).vocab;
  ASSERT_TRUE(vocab.Tables().front().Column("origin")->samples.empty());
  ExpectHeadlinesHold({
      {"how many flights from SFO to LAX?", "500"},
      {"total flights from SFO", "620"},
      {"total flights into ATL", "190"},
      {"total flights LAX to ATL", "70"},
      // 143 made-up airports and SFO.
      {"how many destinations does ATL fly to?", "144"},
  });
}

TEST_F(RouteCodesTest, DeclinesACodeWhoseColumnIsNotSaid) {
  for (const char* question : {
           "total flights ATL",                  // origin or destination
           "total flights between SFO and ATL",  // either way
           "total flights from QQQ",             // no such airport
       }) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "declined");
  }
}

// ZIP codes as text (leading zeros), one row each, more than a sample holds.
std::string ZipCodesCsv() {
  std::string csv = "zip_code,city,state\n";
  for (int index = 0; index < 150; ++index) {
    char zip[6];
    std::snprintf(zip, sizeof zip, "0%04d", 1000 + index * 7);
    csv +=
        std::string(zip) + ",Town" + std::to_string(index) + (index % 2 == 0 ? ",MA\n" : ",NH\n");
  }
  return csv;
}

class ZipCodesTest : public testing::OneFileTest {
 protected:
  ZipCodesTest() : OneFileTest(ZipCodesCsv(), "zips") {}
};

TEST_F(ZipCodesTest, AZipCodeAfterItsColumnPicksItsRow) {
  // 01007 is the second row (index 1): Town1 in NH.
  const Card card = Ask("what state is the zip code 01007 in?");
  EXPECT_EQ(card.status, "ok");
  EXPECT_NE(card.headline.find("NH"), std::string::npos) << card.headline;
  const Card city = Ask("which city has zip code 01014");
  EXPECT_NE(city.headline.find("Town2"), std::string::npos) << city.headline;
  // A ZIP code the file does not hold is no row.
  EXPECT_THROW(Ask("which city has zip code 09999"), Error);
}

// A list of airports with more codes than a sample holds, and figures beside the text columns:
// each code names one row, though other cells hold its letters.
std::string AirportCodesCsv() {
  std::string csv = "iata,name,city,state,country,latitude,longitude\n";
  for (int index = 0; index < 150; ++index) {
    const std::string code = {'Q', static_cast<char>('A' + index / 26 % 26),
                              static_cast<char>('A' + index % 26)};
    csv += code + ",Field " + std::to_string(index) + ",Town " + std::to_string(index) +
           (index % 2 == 0 ? ",TX" : ",OK") + ",USA,3" + std::to_string(index % 10) + ".5,-9" +
           std::to_string(index % 10) + ".25\n";
  }
  // "ord" stands within the names and towns of other airports.
  csv +=
      "ORD,Chicago O'Hare International,Chicago,IL,USA,41.98,-87.90\n"
      "5M4,Fordyce Municipal,Fordyce,AR,USA,33.85,-92.37\n"
      "7K4,Ohio County,Hartford,KY,USA,37.46,-86.85\n"
      // The town Ord is written with the same letters as the code ORD.
      "ODX,Evelyn Sharp,Ord,NE,USA,41.62,-98.95\n";
  return csv;
}

class AirportCodesTest : public testing::OneFileTest {
 protected:
  AirportCodesTest() : OneFileTest(AirportCodesCsv(), "airports") {}
};

TEST_F(AirportCodesTest, ACodeNamesItsAirport) {
  ExpectHeadlinesHold({
      {"what is the name of the airport with code ORD?", "Chicago O'Hare International"},
      {"which city is airport ORD in?", "Chicago"},
      {"what state is ORD in?", "IL"},
  });
  // Typed as a town is written, the letters may be either the town or the code: declined.
  EXPECT_EQ(Headline("how many airports are in Ord?"), "declined");
  // A code the file does not hold names no airport.
  EXPECT_EQ(Headline("what is the name of the airport with code ZZZ?"), "declined");
}

TEST(CandidatePhrases, CodesAreAskedHoweverShort) {
  const auto has = [](const std::string& question, const std::vector<std::string>& leftover,
                      const std::string& phrase) {
    const std::vector<std::string> phrases = CandidatePhrases(question, leftover);
    return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
  };
  EXPECT_TRUE(has("flights from SFO to LA", {"SFO", "LA"}, "la"));
  EXPECT_TRUE(has("flights from SFO to LA", {"SFO", "LA"}, "sfo"));
  EXPECT_TRUE(has("what state is zip 02139 in", {"02139"}, "02139"));
  EXPECT_TRUE(has("order 10248", {"10248"}, "10248"));
  // A count, a figure or a year is no code, nor a short word in lower case.
  EXPECT_TRUE(CandidatePhrases("more than 60 points in 2025", {"60", "2025"}).empty());
  EXPECT_FALSE(has("flights to la", {"la"}, "la"));
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

TEST_F(AirportCodesTest, ACodeCalledSoNamesItsAirportHoweverTyped) {
  // "code" before the letters says which of the code ORD and the town Ord is meant.
  EXPECT_NE(Headline("what is the name of the airport with code ord?").find("O'Hare"),
            std::string::npos);
  EXPECT_NE(Headline("which state is the airport with code ord in?").find("IL"), std::string::npos);
  // Said without it, in lower case, the letters stay either.
  EXPECT_EQ(Headline("how many airports are in ord?"), "declined");
}

TEST_F(ZipCodesTest, AZipCodeSaidAloneIsTheCodeTheFileHolds) {
  // 01007 is Town1 in NH, 01014 Town2 in MA.
  EXPECT_NE(Headline("what state is 01007 in?").find("NH"), std::string::npos);
  EXPECT_NE(Headline("which city is 01014 in?").find("Town2"), std::string::npos);
  // A code the file does not hold, and a number not written as a code, name no row.
  for (const char* question : {"what state is 09999 in?", "what state is 1007 in?"}) {
    SCOPED_TRACE(question);
    std::string headline;
    try {
      headline = Headline(question);
    } catch (const Error&) {
      headline = "declined";
    }
    EXPECT_EQ(headline, "declined");
  }
}

}  // namespace
}  // namespace ks::answer
