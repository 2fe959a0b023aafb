// Singles too many to sample, whose titles the file keeps in double quotes ("\"Belle\""), as
// discographies and lists of songs, films and episodes do: a question that types the title
// without them, or with them, still finds its row, and the card shows the title as written. A
// cell that holds two quoted titles, or a title beside more words, names no one title; and a
// sampled name that is also a quoted title ("Belle" the artist beside "\"Belle\"" the single)
// may mean either.
// Run through the whole road of a question with no language model, over a loaded file on DuckDB.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// 120 made-up singles, then the ones asked about: points end in the single's own figure.
std::string QuotedSinglesCsv() {
  std::string csv = "artist,single,year,points\n";
  int points = 1000;
  for (const char* first :
       {"Red", "Blue", "Gold", "Grey", "Pink", "Teal", "Jade", "Rose", "Ruby", "Sand"}) {
    for (const char* last : {"Sky", "Road", "Rain", "Fire", "Moon", "Star", "Tide", "Wind", "Snow",
                             "Leaf", "Song", "Dawn"}) {
      csv += std::string("Band ") + first + ",\"\"\"" + first + " " + last + "\"\"\",1995," +
             std::to_string(points += 3) + "\n";
    }
  }
  csv +=
      "Daniel Lavoie,\"\"\"Belle\"\"\",1998,11001\n"
      "Snap!,\"\"\"Rhythm Is a Dancer\"\"\",1992,11002\n"
      "Ann Vale,\u201cCurly Quotes\u201d,1993,11003\n"
      "Cy Moor,\"\"\"Sweet\"\" / \"\"Sour\"\"\",1994,11004\n"
      "Dee Hill,\"\"\"Lonely Nights\"\" (remix)\",1996,11005\n";
  return csv;
}

class UnsampledQuotedTitlesTest : public testing::LoadedFilesTest {
 protected:
  UnsampledQuotedTitlesTest()
      : user_(AddUser("ann", "user")),
        source_id_(AddCsv(QuotedSinglesCsv(), "singles.csv", "singles")) {}

  store::User user_;
  int64_t source_id_ = 0;
};

TEST_F(UnsampledQuotedTitlesTest, FindsATitleKeptInQuotes) {
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds, or "declined"
  } cases[] = {
      {"how many points did belle get?", "11,001"},
      {"how many points did \"Belle\" get?", "11,001"},
      {"what were the points of rhythm is a dancer?", "11,002"},
      {"which artist had rhythm is a dancer?", "Snap!"},
      {"how many points did curly quotes get?", "11,003"},
      // Two titles in one cell, or one beside other words: which single was meant is not known.
      {"how many points did sweet get?", "declined"},
      {"how many points did lonely nights get?", "declined"},
  };
  for (const auto& [question, answer] : cases) {
    SCOPED_TRACE(question);
    testing::ExpectHeadlineHolds(AskedHeadline(question, source_id_, user_), answer);
  }
}

// Three artists, sampled, over 120 singles that are not; one single is called after an artist.
std::string ArtistsAndSinglesCsv() {
  std::string csv = "artist,single,points\n";
  int single = 0;
  for (const char* artist : {"Belle", "Snap", "Cy Moor"}) {
    for (int each = 0; each < 40; ++each) {
      csv += std::string(artist) + ",\"\"\"Single " + std::to_string(++single) + "\"\"\",10\n";
    }
  }
  csv += "Snap,\"\"\"Belle\"\"\",5\n";
  return csv;
}

TEST_F(UnsampledQuotedTitlesTest, DeclinesASampledNameThatIsAlsoAQuotedTitle) {
  const int64_t source_id = AddCsv(ArtistsAndSinglesCsv(), "artists.csv", "artists");
  EXPECT_EQ(AskedHeadline("how many points did belle get?", source_id, user_), "declined");
  EXPECT_NE(AskedHeadline("how many points did cy moor get?", source_id, user_).find("400"),
            std::string::npos);
}

}  // namespace
}  // namespace ks::answer
