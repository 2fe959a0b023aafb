// Things named the way people say them, in columns with too many values to sample: a slug said
// in its words ("a master ball" for master-ball), a hyphened code ("US-TX"), a code said after
// its column and the noun "code", a name said without its generic words ("Charles de Gaulle
// airport"), and a country in a Name column the load takes for a person's, whose other personal
// columns are shown only to who may see them. Run through the whole road
// of a question with no language model, over loaded files.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "answer/engine/names_said_short.h"
#include "engine_fixture.h"
#include "errcodes/error.h"
#include "store/users.h"

namespace ks::answer {
namespace {

// More items than a sample holds, named by slugs; the few known ones are priced apart.
std::string SlugItemsCsv() {
  std::string csv = "id,identifier,category_id,cost\n";
  csv += "1,master-ball,34,0\n2,ultra-ball,34,800\n3,great-ball,34,600\n4,max-revive,29,4000\n";
  for (int index = 5; index < 160; ++index) {
    csv += std::to_string(index) + ",item-" + std::to_string(index) + "-of-set,10," +
           std::to_string(index * 10) + "\n";
  }
  return csv;
}

// Regions coded by country and a part ("US-TX"), more than a sample holds.
std::string CodedRegionsCsv() {
  std::string csv = "id,code,name,continent\n";
  csv += "1,US-TX,Texas,NA\n2,US-CA,California,NA\n3,DE-BY,Bavaria,EU\n";
  for (int index = 4; index < 160; ++index) {
    const char first = static_cast<char>('A' + index % 26);
    const char second = static_cast<char>('A' + index / 26);
    csv += std::to_string(index) + ",ZZ-" + first + second + ",Region " + std::to_string(index) +
           ",AS\n";
  }
  return csv;
}

// Airports with more IATA codes and names than a sample holds. Houston stands within two names
// and is a city; Heathrow within a name that says more than its kind.
std::string IataAirportsCsv() {
  std::string csv = "id,name,city,iata,altitude,type\n";
  csv += "1,Narita International Airport,Tokyo,NRT,141,airport\n";
  csv += "2,Goroka Airport,Goroka,GKA,5282,airport\n";
  csv += "3,Charles de Gaulle International Airport,Paris,CDG,392,airport\n";
  csv += "4,London Heathrow Airport,London,LHR,83,airport\n";
  csv += "5,William P Hobby Airport,Houston,HOU,46,airport\n";
  csv += "6,George Bush Intercontinental Houston Airport,Houston,IAH,97,airport\n";
  csv += "7,West Houston Airport,Houston,IWS,111,airport\n";
  for (int index = 8; index < 160; ++index) {
    const std::string code{'Q', static_cast<char>('A' + index % 26),
                           static_cast<char>('A' + index / 26)};
    csv += std::to_string(index) + ",Field " + std::to_string(index) + ",Town " +
           std::to_string(index) + "," + code + ",10,airport\n";
  }
  return csv;
}

// Countries whose Name and Phone the load takes for personal columns.
std::string PhoneCountriesCsv() {
  std::string csv = "Code,Name,Phone,Capital\n";
  csv += "DE,Germany,49,Berlin\nFR,France,33,Paris\nJP,Japan,81,Tokyo\n";
  for (int index = 4; index < 160; ++index) {
    csv += "C" + std::to_string(index) + ",Country " + std::to_string(index) + "," +
           std::to_string(index + 300) + ",Capital " + std::to_string(index) + "\n";
  }
  return csv;
}

// Swimmers, more than a sample holds, with one Florea and two Smiths.
std::string SwimmersCsv() {
  std::string csv = "Rank,Name,Nationality,Time\n";
  csv += "1,Ryan Lochte,United States,1:53.94\n2,Răzvan Florea,Romania,1:56.52\n";
  csv += "3,John Smith,Canada,1:57.10\n4,Mary Smith,Australia,1:57.30\n";
  const std::string firsts[] = {"Ana", "Ben", "Cyril", "Dora", "Egon", "Fritz", "Gala", "Hugo"};
  for (int index = 5; index < 160; ++index) {
    const std::string family{'V', static_cast<char>('a' + index % 26),
                             static_cast<char>('a' + index / 26), 'o', 'n'};
    csv += std::to_string(index) + "," + firsts[index % 8] + " " + family + ",Country " +
           std::to_string(index) + ",2:0" + std::to_string(index % 10) + ".00\n";
  }
  return csv;
}

class SaidNamesTest : public testing::LoadedFilesTest {
 protected:
  SaidNamesTest()
      : admin_(AddUser("ada", "admin")),
        user_(AddUser("ann", "user")),
        items_(AddCsv(SlugItemsCsv(), "items.csv", "items")),
        regions_(AddCsv(CodedRegionsCsv(), "regions.csv", "regions")),
        airports_(AddCsv(IataAirportsCsv(), "airports-data.csv", "airports_data")),
        countries_(AddCsv(PhoneCountriesCsv(), "countries-list.csv", "countries_list")),
        swimmers_(AddCsv(SwimmersCsv(), "swimmers.csv", "swimmers")) {}

  std::string Ask(const std::string& question, int64_t source_id, const store::User& user) {
    return AskedHeadline(question, source_id, user);
  }

  store::User admin_;
  store::User user_;
  int64_t items_ = 0;
  int64_t regions_ = 0;
  int64_t airports_ = 0;
  int64_t countries_ = 0;
  int64_t swimmers_ = 0;
};

TEST_F(SaidNamesTest, FindsThingsNamedAsPeopleSayThem) {
  const struct {
    std::string question;
    int64_t source;
    std::string answer;  // a text the headline holds
  } cases[] = {
      {"what is the price of an ultra ball?", items_, "800"},
      {"what does a great ball cost?", items_, "600"},
      {"what is the cost of the max revive?", items_, "4,000"},
      {"what is the name of region US-TX?", regions_, "Texas"},
      {"what is the name of the region with code DE-BY?", regions_, "Bavaria"},
      {"in which city is the airport with IATA code NRT?", airports_, "Tokyo"},
      {"what is the altitude of the airport with iata code GKA?", airports_, "5,282"},
      // A name said without its generic words.
      {"what is the altitude of Charles de Gaulle airport?", airports_, "392"},
      {"in which city is Narita airport?", airports_, "Tokyo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string headline = Ask(c.question, c.source, user_);
    EXPECT_NE(headline.find(c.answer), std::string::npos) << headline;
  }
}

TEST_F(SaidNamesTest, DeclinesWhatNoCellIsAsSaid) {
  const struct {
    std::string question;
    int64_t source;
  } cases[] = {
      // Part of a slug, a slug no row holds, and a slug's words with one more.
      {"what does a master cost?", items_},
      {"what is the price of a mega ball?", items_},
      {"what does a master ball revive cost?", items_},
      // A code no row holds, whole or in part.
      {"what is the name of region US-ZZ?", regions_},
      {"in which city is the airport with IATA code XYZ?", airports_},
      // A name with more than generic words left out, and a part of a name.
      {"what is the altitude of Heathrow airport?", airports_},
      {"what is the altitude of Gaulle airport?", airports_},
      {"what is the altitude of West airport?", airports_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(Ask(c.question, c.source, user_), "declined");
  }
}

TEST(SaidWithoutGenericWords, LeavesOutOnlyWordsOfAKind) {
  const struct {
    std::string_view cell;
    std::string_view said;
    bool named;
  } cases[] = {
      {"Charles de Gaulle International Airport", "charles de gaulle", true},
      {"The Beatles", "beatles", true},
      {"Acme Widgets, Inc.", "acme widgets", true},
      {"Charles de Gaulle International Airport", "de gaulle", false},
      {"West Houston Airport", "houston", false},
      {"London Heathrow Airport", "heathrow", false},
      {"Goroka Airport", "goroka airport", false},  // the whole cell: no name said short
      {"International Airport", "airport", false},  // only a kind
      {"Charles de Gaulle International Airport", "charles gaulle", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaidWithoutGenericWords(c.cell, c.said), c.named) << c.cell << " / " << c.said;
  }
}

// A person is named by the family name alone where one row's name closes with it; a family
// name two people share, or a given name, names no one.
TEST_F(SaidNamesTest, NamesAPersonByTheFamilyNameOfOneRow) {
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds
  } cases[] = {
      {"what nationality is florea?", "Romania"},
      // Set against the row's own figure, and the row beside it.
      {"who had a faster time than florea?", "Ryan Lochte"},
      {"who is listed right after florea?", "John Smith"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string headline = Ask(c.question, swimmers_, admin_);
    EXPECT_NE(headline.find(c.answer), std::string::npos) << headline;
  }
  for (const std::string question :
       {"what nationality is smith?", "what nationality is razvan?", "what nationality is flor?"}) {
    EXPECT_EQ(Ask(question, swimmers_, admin_), "declined") << question;
  }
}

TEST(SaidByFamilyName, TakesTheLastWordOfAPersonsName) {
  const struct {
    std::string_view cell;
    std::string_view said;
    bool named;
  } cases[] = {
      {"Răzvan Florea", "florea", true},
      {"Andrey Moiseev (RUS)", "moiseev", true},
      {"Elbert Guillory", "guillory", true},
      {"Răzvan Florea", "razvan", false},  // a given name
      {"Florea", "florea", false},         // the whole cell
      {"Tim Lee", "lee", false},           // too short to tell apart
      {"Eddie Harris & Les McCann", "mccann", false},
      {"Valerica Marin\n47, Bucharest", "bucharest", false},
      {"Route 66 Diner", "diner", false},
      {"Goroka Airport", "airport", false},  // a kind of place
      {"the grand hotel", "hotel", false},   // no name of a person
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaidByFamilyName(c.cell, c.said), c.named) << c.cell << " / " << c.said;
  }
}

TEST_F(SaidNamesTest, APersonalColumnOfTheRowFoundIsShownOnlyToWhoMaySeeIt) {
  const Vocab vocab = engine_->vocab().VocabFor(Context(), countries_).vocab;
  ASSERT_TRUE(vocab.Tables().front().Column("Phone")->personal);
  // A role that masks personal columns is never shown one.
  EXPECT_EQ(Ask("what is the phone of Germany?", countries_, user_), "declined");
  EXPECT_NE(Ask("what is the phone of Germany?", countries_, admin_).find("49"), std::string::npos);
  for (const store::User* asker : {&user_, &admin_}) {
    EXPECT_NE(Ask("what is the capital of Japan?", countries_, *asker).find("Tokyo"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace ks::answer
