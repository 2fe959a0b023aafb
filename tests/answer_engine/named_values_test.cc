// Names of things a column holds too many of to sample (film titles, airports' cities), said in a
// question: the whole cell named is the one meant, though longer cells hold the name ("Raise the
// Titanic", "West Houston") in the same column or another; a name no cell is, or one two columns
// hold as whole cells, is declined. Run through the whole road of a question with no model.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// More titles and directors than a sample holds; two titles hold "Titanic" and one more
// "Avatar" beside the films of those names.
std::string FilmsCsv() {
  std::string csv =
      "Title,Director,Budget\n"
      "Titanic,James Cameron,200000000\n"
      "Raise the Titanic,Jerry Jameson,40000000\n"
      "La femme de chambre du Titanic,Bigas Luna,10000000\n"
      "Avatar,James Cameron,237000000\n"
      "Avatar: The Way of Water,Jim Cameron,350000000\n"
      "Crash,Paul Haggis,6500000\n"
      "Crash & Burn,Crash,100000\n";
  for (int film = 0; film < 120; ++film) {
    csv += "Film " + std::to_string(film) + ",Director " + std::to_string(film) + "," +
           std::to_string(1000000 + film) + "\n";
  }
  return csv;
}

// More airports and cities than a sample holds; "Houston" is a city of two airports and within
// the names of others.
std::string AirportsCsv() {
  std::string csv =
      "iata,name,city,country\n"
      "HOU,William P Hobby,Houston,USA\n"
      "IWS,West Houston,Houston,USA\n"
      "M44,Houston Municipal,Houston Heights,USA\n"
      "ORD,Chicago O'Hare International,Chicago,USA\n";
  for (int airport = 0; airport < 120; ++airport) {
    csv += "A" + std::to_string(airport) + ",Field " + std::to_string(airport) + ",Town " +
           std::to_string(airport) + (airport < 3 ? ",Canada\n" : ",USA\n");
  }
  return csv;
}

class NamedValuesTest : public testing::LoadedFilesTest {
 protected:
  NamedValuesTest()
      : user_(AddUser("ann", "user")),
        films_(AddCsv(FilmsCsv(), "films.csv", "films")),
        airports_(AddCsv(AirportsCsv(), "airports.csv", "airports")) {}

  std::string Ask(const std::string& question, int64_t source) {
    return AskedHeadline(question, source, user_);
  }

  store::User user_;
  int64_t films_ = 0;
  int64_t airports_ = 0;
};

TEST_F(NamedValuesTest, TheWholeCellNamedIsTheOneMeant) {
  const struct {
    std::string question;
    bool films;
    std::string answer;  // a text the headline holds
  } cases[] = {
      {"who directed Titanic?", true, "James Cameron"},
      {"who directed Avatar?", true, "James Cameron"},
      {"how many airports are there in Houston?", false, "2"},
      {"how many airports are outside the USA?", false, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string headline = Ask(c.question, c.films ? films_ : airports_);
    EXPECT_NE(headline.find(c.answer), std::string::npos) << headline;
  }
}

TEST_F(NamedValuesTest, DeclinesNamesNoCellOrTwoColumnsHold) {
  for (const char* question : {
           // No film of that name, only longer titles that hold it.
           "who directed Raise?",
           "what was the budget of Amazon?",
           // A title and a director both.
           "what was the budget of Crash?",
       }) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Ask(question, films_), "declined");
  }
}

}  // namespace
}  // namespace ks::answer
