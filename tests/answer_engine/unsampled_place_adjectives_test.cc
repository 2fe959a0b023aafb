// Countries said by their adjective ("the German cities") in a column with too many values to
// sample: the engine looks the country's name up in the file, and the reading takes the
// adjective as the cell found.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A city in each of 150 made-up lands of 1000 people, more lands than a sample holds, and a few
// cities of four real countries: Germany 500 + 300, India 40 + 60 + 80, South Africa 900, and the
// United States 650 + 100 (a country of several names).
std::string CitiesCsv() {
  std::string csv = "city,country,population\n";
  for (int index = 0; index < 150; ++index) {
    csv += "Town " + std::to_string(index) + ",Land " + std::to_string(index) + ",1000\n";
  }
  csv +=
      "Bonn,Germany,500\nKiel,Germany,300\nAgra,India,40\nPune,India,60\nSurat,India,80\n"
      "Durban,South Africa,900\nReno,United States,650\nAmes,United States,100\n";
  return csv;
}

class CityAdjectivesTest : public testing::OneFileTest {
 protected:
  CityAdjectivesTest() : OneFileTest(CitiesCsv(), "world_cities") {}
};

TEST_F(CityAdjectivesTest, AnAdjectiveNamesItsCountry) {
  const Vocab vocab = engine_->vocab().VocabFor(Context(), source_id_).vocab;
  ASSERT_TRUE(vocab.Tables().front().Column("country")->samples.empty());
  ExpectHeadlinesHold({
      {"total population of the German cities", "800"},
      {"median population of Indian cities", "60"},
      {"average population of the South African cities", "900"},
      {"total population of the American cities", "750"},
  });
}

TEST_F(CityAdjectivesTest, DeclinesACountryTheFileDoesNotHold) {
  EXPECT_EQ(Headline("total population of the Dutch cities"), "declined");
}

}  // namespace
}  // namespace ks::answer
